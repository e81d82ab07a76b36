#pragma once

#include "data/money.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

class NamedQuery;

// The credit of a set of orders, read in one pass over the client credit rows:
// each order counts once, with the nisia of its first client credit row (the
// lowest ID), or 0 when it has none. A supplier's consignment row that carries
// the same number as an order is a different document and never counts.
class OrderCredit
{
public:
    // `clientCredits` is the catalogue's klientis_nisiebi (the client rows by ID).
    explicit OrderCredit(NamedQuery* clientCredits);

    // Reads the client credit rows afresh.
    void reload();
    // The credit of one order (0 without a row).
    Money of(qint64 order) const;
    // The sum over the given orders, each number counted once.
    Money total(const QVector<qint64>& orders) const;

    // The order a ledger number names: the number exactly as the order's own
    // number is written ("12", never "012", "+12" or " 12"), else none.
    static std::optional<qint64> orderOf(QStringView ledgerNumber);

private:
    NamedQuery* m_query;
    QHash<qint64, Money> m_first;  // order -> nisia of its first client row
};
