#include "reports/ordercredit.h"
#include "data/namedquery.h"

#include <QSet>

OrderCredit::OrderCredit(NamedQuery* clientCredits)
    : m_query(clientCredits) {}

std::optional<qint64> OrderCredit::orderOf(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || (digits.front() == u'0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 order = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(order) : std::nullopt;
}

void OrderCredit::reload()
{
    m_first.clear();
    m_query->reopen();
    const int number = m_query->fieldIndex(QStringLiteral("USERNUM"));
    const int nisia = m_query->fieldIndex(QStringLiteral("nisia"));
    // The rows come by ID, so the first row seen for a number is its first row.
    // They are keyed by the order they name, so that no order's number is
    // written out as text to be looked up.
    for (int r = 0; r < m_query->rowCount(); ++r) {
        const std::optional<qint64> order = orderOf(m_query->valueAt(r, number).toString());
        if (!order || m_first.contains(*order))
            continue;
        const QVariant v = m_query->valueAt(r, nisia);
        m_first.insert(*order, v.isNull() ? Money() : Money::fromDoubleHalfEven(v.toDouble()));
    }
}

Money OrderCredit::of(qint64 order) const
{
    return m_first.value(order);
}

Money OrderCredit::total(const QVector<qint64>& orders) const
{
    Money sum;
    QSet<qint64> seen;
    for (qint64 order : orders)
        if (!seen.contains(order)) {
            seen.insert(order);
            sum += of(order);
        }
    return sum;
}
