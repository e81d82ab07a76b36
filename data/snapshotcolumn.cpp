#include "data/snapshotcolumn.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {
constexpr std::int64_t MsPerDay = 86400000;

}  // namespace

std::int64_t SnapshotColumn::encodeDateTime(const QDateTime& value)
{
    // A day that does not exist has no Julian day to multiply.
    if (!value.isValid())
        return 0;
    return value.date().toJulianDay() * MsPerDay + value.time().msecsSinceStartOfDay();
}

QDateTime SnapshotColumn::decodeDateTime(std::int64_t encoded)
{
    const std::int64_t day = encoded / MsPerDay;
    const int ms = int(encoded % MsPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms));
}

namespace {

template <typename Char>
int digitsOf(const Char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = char16_t(p[i]);
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" and "YYYY-MM-DD HH:MM:SS" (a "T" may stand for
// the space), nothing before or after. The program keeps whole seconds, as the
// PostgreSQL columns do: a fraction ("12:00:00.123", as Qt or a timestamp column
// with fractions writes it) is read and dropped, so that what was read is what is
// written back and read again.
bool isoLength(int n)
{
    return n == 10 || n == 16 || n == 19 || n >= 21;
}

// The time of day after a day's ten characters, in milliseconds; 0 for a day alone.
template <typename Char>
bool parseIsoTime(const Char* p, int n, std::int64_t* ms)
{
    int h = 0, mi = 0, s = 0;
    if (n > 10) {
        if ((p[10] != Char(' ') && p[10] != Char('T')) || p[13] != Char(':'))
            return false;
        h = digitsOf(p + 11, 2);
        mi = digitsOf(p + 14, 2);
        if (n > 16) {
            if (p[16] != Char(':'))
                return false;
            s = digitsOf(p + 17, 2);
        }
        if (n > 19 && (p[19] != Char('.') || digitsOf(p + 20, std::min(n - 20, 9)) < 0 || n > 29))
            return false;
        if (h < 0 || mi < 0 || s < 0 || h > 23 || mi > 59 || s > 59)
            return false;
    }
    *ms = ((h * 60 + mi) * 60 + s) * 1000;
    return true;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" and "YYYY-MM-DD HH:MM:SS" (a "T" may stand for
// the space), nothing before or after. The program keeps whole seconds, as the
// PostgreSQL columns do: a fraction ("12:00:00.123", as Qt or a timestamp column
// with fractions writes it) is read and dropped, so that what was read is what is
// written back and read again.
template <typename Char>
bool parseIso(const Char* p, int n, std::int64_t* out)
{
    if (!isoLength(n))
        return false;
    const int y = digitsOf(p, 4), mo = digitsOf(p + 5, 2), d = digitsOf(p + 8, 2);
    if (y < 0 || mo < 0 || d < 0 || p[4] != Char('-') || p[7] != Char('-'))
        return false;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return false;
    std::int64_t ms = 0;
    if (!parseIsoTime(p, n, &ms))
        return false;
    *out = date.toJulianDay() * MsPerDay + ms;
    return true;
}

}  // namespace

bool SnapshotColumn::parseIsoEncoded(QStringView text, std::int64_t* out)
{
    return parseIso(text.utf16(), int(text.size()), out);
}

bool SnapshotColumn::parseIsoEncoded(std::string_view text, std::int64_t* out)
{
    return parseIso(text.data(), int(text.size()), out);
}

bool SnapshotColumn::parseIsoDateTime(const QString& text, QDateTime* out)
{
    std::int64_t encoded = 0;
    if (!parseIsoEncoded(QStringView(text), &encoded))
        return false;
    *out = decodeDateTime(encoded);
    return true;
}

bool SnapshotColumn::parseDateTimeText(const QString& input, QDateTime* out)
{
    const QString text = input.trimmed();
    if (parseIsoDateTime(text, out))
        return true;
    static const QRegularExpression shortForm(QStringLiteral(
        "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = shortForm.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return false;
    *out = QDateTime(date, time);
    return true;
}

QString SnapshotColumn::sqlText(const QDateTime& value)
{
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

quint32 SnapshotColumn::intern(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return internUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())), &text);
}

quint32 SnapshotColumn::internUtf8(std::string_view bytes, const QString* decoded)
{
    const auto sameText = [this, bytes](const Span& s) {
        return s.length == bytes.size()
               && (bytes.empty() || std::memcmp(m_poolBytes.data() + s.offset, bytes.data(), bytes.size()) == 0);
    };
    if (!m_spans.empty() && sameText(m_spans[m_lastText]))
        return m_lastText;
    const std::size_t wide = std::hash<std::string_view>()(bytes);
    const quint32 hash = quint32(wide ^ (wide >> 32));
    if (!m_slots.empty()) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask; m_slots[i] != 0; i = (i + 1) & mask) {
            const quint32 index = m_slots[i] - 1;
            if (m_spans[index].hash == hash && sameText(m_spans[index]))
                return m_lastText = index;
        }
    }
    const quint32 index = quint32(m_pool.size());
    m_pool.push_back(decoded ? *decoded : QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    m_spans.push_back({m_poolBytes.size(), quint32(bytes.size()), hash});
    m_poolBytes.append(bytes);
    // Kept at most half full, so that a search ends soon on a free slot.
    if (m_spans.size() * 2 > m_slots.size()) {
        m_slots.assign(std::max<std::size_t>(16, m_slots.size() * 2), 0);
        for (quint32 i = 0; i < quint32(m_spans.size()); ++i)
            placeInIndex(i);
    } else {
        placeInIndex(index);
    }
    return m_lastText = index;
}

void SnapshotColumn::placeInIndex(quint32 index)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = m_spans[index].hash & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = index + 1;
}

bool SnapshotColumn::convert(const QVariant& value, std::int64_t* i, double* d, quint32* t)
{
    bool ok = true;
    switch (m_store) {
    case Store::Integer:
        if (value.metaType().id() == QMetaType::QString)
            *i = value.toString().toLongLong(&ok);
        else if (value.metaType().id() == QMetaType::Double) {
            const double v = value.toDouble();
            // Only a whole number that 64 bits hold is stored as one.
            ok = v >= -9223372036854775808.0 && v < 9223372036854775808.0 && v == std::trunc(v);
            *i = ok ? std::int64_t(v) : 0;
        } else
            *i = value.toLongLong(&ok);
        return ok;
    case Store::Float:
        *d = value.metaType().id() == QMetaType::QString ? value.toString().toDouble(&ok)
                                                         : value.toDouble(&ok);
        return ok;
    case Store::Text:
        *t = intern(value.toString());
        return true;
    case Store::DateTime: {
        const int type = value.metaType().id();
        if (type == QMetaType::QDateTime) {
            *i = encodeDateTime(value.toDateTime());
            return value.toDateTime().isValid();
        }
        if (type == QMetaType::QDate) {
            const QDate day = value.toDate();
            *i = day.isValid() ? encodeDateTime(QDateTime(day, QTime(0, 0))) : 0;
            return day.isValid();
        }
        return parseIsoEncoded(QStringView(value.toString()), i);
    }
    case Store::Money: {
        if (value.metaType().id() == QMetaType::Double) {
            const auto m = Money::tryFromDoubleHalfEven(value.toDouble());
            *i = m ? m->raw() : 0;
            return m.has_value();
        }
        if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>()) {
            *i = value.value<Money>().raw();
            return true;
        }
        const auto m = Money::parse(value.toString());
        if (!m)
            return false;
        *i = m->raw();
        return true;
    }
    case Store::Variant:
        return true;
    }
    return false;
}

void SnapshotColumn::append(const QVariant& value)
{
    // The new row starts empty and takes its value as set() stores it.
    appendNull();
    if (!value.isNull())
        set(size() - 1, value);
}

void SnapshotColumn::set(std::size_t row, const QVariant& value)
{
    if (value.isNull()) {
        m_null[row] = true;
        if (m_store == Store::Variant)
            m_variants[row] = QVariant();
        return;
    }
    std::int64_t i = 0;
    double d = 0;
    quint32 t = 0;
    if (m_store != Store::Variant && !convert(value, &i, &d, &t))
        promoteToVariant();
    m_null[row] = false;
    switch (m_store) {
    case Store::Integer:
    case Store::DateTime:
    case Store::Money: m_ints[row] = i; break;
    case Store::Float: m_floats[row] = d; break;
    case Store::Text: m_texts[row] = t; break;
    case Store::Variant: m_variants[row] = value; break;
    }
}

void SnapshotColumn::remove(std::size_t row)
{
    m_null.erase(m_null.begin() + std::ptrdiff_t(row));
    switch (m_store) {
    case Store::Integer:
    case Store::DateTime:
    case Store::Money: m_ints.erase(row); break;
    case Store::Float: m_floats.erase(row); break;
    case Store::Text: m_texts.erase(row); break;
    case Store::Variant: m_variants.erase(m_variants.begin() + std::ptrdiff_t(row)); break;
    }
}

QVariant SnapshotColumn::value(std::size_t row) const
{
    if (m_null[row])
        return QVariant();
    switch (m_store) {
    case Store::Integer: return QVariant(qlonglong(m_ints[row]));
    case Store::DateTime: return QVariant(decodeDateTime(m_ints[row]));
    case Store::Money: return QVariant::fromValue(Money::fromRaw(m_ints[row]));
    case Store::Float: return QVariant(m_floats[row]);
    case Store::Text: return QVariant(m_pool[m_texts[row]]);
    case Store::Variant: return m_variants[row];
    }
    return QVariant();
}

int SnapshotColumn::compare(std::size_t a, std::size_t b) const
{
    if (m_null[a] || m_null[b])
        return int(!m_null[a]) - int(!m_null[b]);
    const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (m_store) {
    case Store::Integer:
    case Store::DateTime:
    case Store::Money: return order(m_ints[a], m_ints[b]);
    case Store::Float: return order(m_floats[a], m_floats[b]);
    case Store::Text: {
        const quint32 x = m_texts[a];
        const quint32 y = m_texts[b];
        return x == y ? 0 : m_pool[x].compare(m_pool[y]);
    }
    case Store::Variant: break;
    }
    const QVariant& x = m_variants[a];
    const QVariant& y = m_variants[b];
    const QPartialOrdering o = QVariant::compare(x, y);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    return x.toString().compare(y.toString());
}

void SnapshotColumn::reorder(const std::vector<std::size_t>& order)
{
    std::vector<bool> nulls(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        nulls[i] = m_null[order[i]];
    m_null = std::move(nulls);
    const auto gather = [&order](auto& values) {
        std::remove_reference_t<decltype(values)> sorted;
        sorted.reserve(order.size());
        for (const std::size_t row : order)
            sorted.push_back(values[row]);
        values = std::move(sorted);
    };
    switch (m_store) {
    case Store::Integer:
    case Store::DateTime:
    case Store::Money: gather(m_ints); break;
    case Store::Float: gather(m_floats); break;
    case Store::Text: gather(m_texts); break;
    case Store::Variant: gather(m_variants); break;
    }
}

void SnapshotColumn::promoteToVariant()
{
    std::vector<QVariant> values;
    values.reserve(m_null.size());
    for (std::size_t r = 0; r < m_null.size(); ++r)
        values.push_back(value(r));
    m_variants = std::move(values);
    m_store = Store::Variant;
    m_ints.clear();
    m_floats.clear();
    m_texts.clear();
    m_pool.clear();
    m_poolBytes.clear();
    m_spans.clear();
    m_slots.clear();
    m_lastText = 0;
}

void SnapshotColumn::appendNull()
{
    m_null.push_back(true);
    switch (m_store) {
    case Store::Integer:
    case Store::DateTime:
    case Store::Money: m_ints.push_back(0); break;
    case Store::Float: m_floats.push_back(0); break;
    case Store::Text: m_texts.push_back(intern(QString())); break;
    case Store::Variant: m_variants.emplace_back(); break;
    }
}

bool SnapshotColumn::appendInteger(std::int64_t value)
{
    if (m_store == Store::Float)
        return appendFloat(double(value));
    if (m_store != Store::Integer)
        return false;
    m_null.push_back(false);
    m_ints.push_back(value);
    return true;
}

bool SnapshotColumn::appendFloat(double value)
{
    if (m_store != Store::Float)
        return false;
    m_null.push_back(false);
    m_floats.push_back(value);
    return true;
}

bool SnapshotColumn::appendUtf8(const char* text, int length)
{
    const std::string_view bytes(text, std::size_t(length));
    switch (m_store) {
    case Store::Text:
        m_null.push_back(false);
        m_texts.push_back(internUtf8(bytes));
        return true;
    case Store::DateTime: {
        std::int64_t v = 0;
        if (m_lastDay >= 0 && length >= 10 && std::memcmp(text, m_lastDayText, 10) == 0) {
            // The same day as the last row: only its time of day is read.
            std::int64_t ms = 0;
            if (!isoLength(length) || !parseIsoTime(text, length, &ms))
                return false;
            v = m_lastDay + ms;
        } else {
            if (!parseIsoEncoded(bytes, &v))
                return false;
            m_lastDay = v - v % MsPerDay;
            std::memcpy(m_lastDayText, text, 10);
        }
        m_null.push_back(false);
        m_ints.push_back(v);
        return true;
    }
    case Store::Money: {
        const auto m = Money::parse(QString::fromUtf8(text, length));
        if (!m)
            return false;
        m_null.push_back(false);
        m_ints.push_back(m->raw());
        return true;
    }
    default:
        return false;
    }
}
