/*
 * Does exact decimal arithmetic on an unbounded integer paired with a count of fraction digits.
 * Parsing builds that pair from text; sums and comparisons bring two values to a common scale by
 * multiplying with powers of ten, and rounding divides by one. The scale is never negative,
 * because the constructor folds a negative one into the integer. Trailing zeros stay in the value
 * and are dropped only when text is made. Doubles enter and leave through text.
 */
#include "app/tools/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Indexed by exponent, 0 to 19. Ten to the 19th is the largest power of ten that fits in 64
// unsigned bits, so longer shifts are made in steps of at most 19.
constexpr std::array<std::uint64_t, 20> kPow10 = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
    10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
    10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL, 10000000000000000000ULL};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Appends a run of decimal digits to value, 19 at a time so each step is one
// small multiplication. Base 10 always: cpp_int's own text constructor would
// read "075" as octal.
void appendDigits(Decimal::BigInt &value, std::string_view digits)
{
    size_t i = 0;
    // Leading zeros are skipped only while value is zero. After that they carry weight: for "1.05"
    // the value is already 1, and "05" must shift it by 100 to give 105.
    if (value.is_zero()) {
        while (i < digits.size() && digits[i] == '0')
            ++i;
    }
    while (i < digits.size()) {
        // Any 19 digits fit in 64 unsigned bits; 20 digits might not.
        const size_t n = std::min<size_t>(19, digits.size() - i);
        std::uint64_t chunk = 0;
        for (size_t k = 0; k < n; ++k)
            chunk = chunk * 10 + std::uint64_t(digits[i + k] - '0');
        if (value.is_zero()) {
            value = chunk;
        } else {
            value *= kPow10[n];
            value += chunk;
        }
        i += n;
    }
}

} // namespace

Decimal::BigInt timesPow10(const Decimal::BigInt &value, int n)
{
    Decimal::BigInt result = value;
    if (result.is_zero())
        return result;
    // A zero or negative n skips the loop and returns the value unchanged; this function never
    // divides.
    while (n > 0) {
        const int k = std::min(n, 19);
        result *= kPow10[size_t(k)];
        n -= k;
    }
    return result;
}

Decimal::Decimal(BigInt unscaled, int scale) : _unscaled(std::move(unscaled)), _scale(scale)
{
    // "1e3" arrives as 1 with scale -3 and is stored as 1000 with scale 0.
    if (_scale < 0) {
        _unscaled = timesPow10(_unscaled, -_scale);
        _scale = 0;
    }
}

// Scans left to right without backtracking, with i marking the first character not yet consumed.
// The text is accepted only if i ends at its end, so blanks or trailing letters give no value.
std::optional<Decimal> Decimal::tryParse(std::string_view t)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const size_t intStart = i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    const std::string_view intDigits = t.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < t.size() && t[i] == '.') {
        const size_t fracStart = ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        fracDigits = t.substr(fracStart, i - fracStart);
    }
    // "5." and ".5" pass, since one side of the point is enough; "." or a bare sign is refused.
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;

    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            expNegative = t[i] == '-';
            ++i;
        }
        const size_t expStart = i;
        while (i < t.size() && isDigit(t[i])) {
            if (exponent <= maxExponent) // beyond that the value is refused anyway; stop growing
                exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        // An exponent mark needs at least one digit, so "1e" and "1e+" are refused.
        if (i == expStart)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != t.size() || exponent > maxExponent || exponent < -maxExponent)
        return std::nullopt;

    // "12.5e-3" has one fraction digit and exponent -3, so the scale is 4 and the digits 125 mean
    // 0.0125. The result may be negative here, down to -maxExponent; the constructor settles that.
    const long long scale = static_cast<long long>(fracDigits.size()) - exponent;
    if (scale > INT_MAX)
        return std::nullopt;

    BigInt value = 0;
    // Both runs go into one integer, the whole part first: "12" and "50" make 1250.
    appendDigits(value, intDigits);
    appendDigits(value, fracDigits);
    if (negative)
        value = -value;
    return Decimal(std::move(value), static_cast<int>(scale));
}

Decimal Decimal::parse(std::string_view text)
{
    if (auto d = tryParse(text))
        return std::move(*d);
    throw std::invalid_argument("`" + std::string(text) + "` is not a decimal number");
}

Decimal Decimal::parse(const QString &text)
{
    // The view passed on only points at these bytes, so they need a named string that lives
    // through the call.
    const std::string utf8 = text.toStdString();
    return parse(std::string_view(utf8));
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("a real number that is not finite is not a decimal number");
    char buf[64];
    // The shortest form may use an exponent, which tryParse accepts, and a double's exponents stay
    // far below maxExponent. It needs at most 24 characters, so the buffer suffices.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return parse(std::string_view(buf, size_t(res.ptr - buf)));
}

bool Decimal::isWhole() const
{
    if (_scale == 0 || _unscaled.is_zero())
        return true;
    // 12.00 is 1200 with scale 2, and 1200 % 100 leaves 0; 12.50 leaves 50.
    return (BigInt(_unscaled % timesPow10(BigInt(1), _scale))).is_zero();
}

// Needs scale to be at least _scale: a smaller one would return the integer unscaled and so stand
// for another value.
Decimal::BigInt Decimal::scaledTo(int scale) const { return timesPow10(_unscaled, scale - _scale); }

void Decimal::rescale(int scale)
{
    int n = scale - _scale;
    // Zero needs no multiplication but still takes the new scale below.
    while (n > 0 && !_unscaled.is_zero()) {
        const int k = std::min(n, 19);
        _unscaled *= kPow10[size_t(k)];
        n -= k;
    }
    _scale = scale;
}

// Sums run in place: totals of an order are many small additions, mostly of
// equal or nearby scales, so no temporaries are made for them.
namespace {

// The value as a machine integer when it has one limb below 2^62, so sums of
// ordinary amounts never leave 64-bit arithmetic.
bool smallValue(const Decimal::BigInt &v, long long &out)
{
    const auto &b = v.backend();
    if (b.size() != 1)
        return false;
    // The limb holds the magnitude and the sign is kept apart; the bound on it keeps both the cast
    // and the negation within long long.
    const auto limb = *b.limbs();
    if (limb >= (decltype(limb)(1) << 62))
        return false;
    out = b.sign() ? -static_cast<long long>(limb) : static_cast<long long>(limb);
    return true;
}

} // namespace

// Shared body of += and -=. The operand with the smaller scale is multiplied up to the larger one:
// for 1.5 + 0.25, d is 1, 15 becomes 150, and adding 25 gives 175 with scale 2.
template <bool Add> Decimal &Decimal::accumulate(const Decimal &other)
{
    long long a = 0;
    long long b = 0;
    const int d = other._scale - _scale;
    // Ten to the 18th is the largest power of ten that fits in a signed long long, hence the
    // limits on d.
    if (d > -19 && d < 19 && smallValue(_unscaled, a) && smallValue(other._unscaled, b)) {
        long long r = 0;
        const bool overflow = d >= 0
            ? __builtin_mul_overflow(a, static_cast<long long>(kPow10[size_t(d)]), &a)
            : __builtin_mul_overflow(b, static_cast<long long>(kPow10[size_t(-d)]), &b);
        // a and b are copies, so after an overflow *this is still untouched and the big-integer
        // path below can start from the original values.
        if (!overflow && !(Add ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r))) {
            _unscaled = r;
            _scale = std::max(_scale, other._scale);
            return *this;
        }
    }
    if (_scale < other._scale)
        rescale(other._scale);
    if (_scale == other._scale) {
        if constexpr (Add)
            _unscaled += other._unscaled;
        else
            _unscaled -= other._unscaled;
        return *this;
    }
    // Here this value has the larger scale, so other, which must not change, is scaled in a copy.
    const BigInt scaled = other.scaledTo(_scale);
    if constexpr (Add)
        _unscaled += scaled;
    else
        _unscaled -= scaled;
    return *this;
}

Decimal &Decimal::operator+=(const Decimal &other) { return accumulate<true>(other); }
Decimal &Decimal::operator-=(const Decimal &other) { return accumulate<false>(other); }

Decimal Decimal::operator+(const Decimal &other) const
{
    Decimal out = *this;
    out += other;
    return out;
}

Decimal Decimal::operator-(const Decimal &other) const
{
    Decimal out = *this;
    out -= other;
    return out;
}

std::strong_ordering Decimal::operator<=>(const Decimal &other) const
{
    int c;
    if (_scale == other._scale) {
        c = _unscaled.compare(other._unscaled);
    } else {
        // 12.5 against 12.50 compares 1250 with 1250, both at scale 2.
        const int s = std::max(_scale, other._scale);
        c = scaledTo(s).compare(other.scaledTo(s));
    }
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// Negative places count as 0. The value is split at the wanted digit and the quotient corrected by
// mode: -12.345 to two places gives q -1234 and r -5, so floor and halfUp yield -12.35, while ceil
// and truncate yield -12.34.
Decimal Decimal::rounded(int places, RoundMode mode) const
{
    places = std::max(places, 0);
    if (_scale <= places)
        return *this;
    const BigInt divisor = timesPow10(BigInt(1), _scale - places);
    BigInt q, r;
    boost::multiprecision::divide_qr(_unscaled, divisor, q, r); // q toward zero, r takes the sign of the value
    const int rs = r.sign();
    switch (mode) {
    case RoundMode::truncate:
        break;
    case RoundMode::floor:
        if (rs < 0)
            q -= 1;
        break;
    case RoundMode::ceil:
        if (rs > 0)
            q += 1;
        break;
    case RoundMode::halfUp: {
        // Doubling the remainder tests for half or more without a fraction; adding its sign then
        // moves q away from zero.
        const BigInt twice = BigInt(abs(r)) * 2;
        if (twice >= divisor)
            q += rs;
        break;
    }
    }
    return Decimal(std::move(q), places);
}

Decimal Decimal::floor(int places) const { return rounded(places, RoundMode::floor); }
Decimal Decimal::ceil(int places) const { return rounded(places, RoundMode::ceil); }
Decimal Decimal::truncate(int places) const { return rounded(places, RoundMode::truncate); }
Decimal Decimal::round(int places) const { return rounded(places, RoundMode::halfUp); }

std::string Decimal::toStdString() const
{
    const bool negative = _unscaled.sign() < 0;
    std::string digits = BigInt(abs(_unscaled)).str();
    if (_scale > 0) {
        // Pads so that a digit stands before the point: 7 with scale 2 becomes "007", then "0.07".
        if (digits.size() <= size_t(_scale))
            digits.insert(0, size_t(_scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(_scale), 1, '.');
        // The point stops this loop, so zeros of the whole part survive: "120.00" ends as "120".
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    if (negative && digits != "0")
        digits.insert(0, 1, '-');
    return digits;
}

double Decimal::toDouble() const
{
    const std::string text = toStdString();
    double d = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), d);
    // The same error code covers too large and too small, so the exact value decides: a magnitude
    // below 1 becomes zero, anything else infinity, each with the value's sign.
    if (res.ec == std::errc::result_out_of_range) {
        const bool tiny = BigInt(abs(_unscaled)) < timesPow10(BigInt(1), _scale);
        const double magnitude = tiny ? 0.0 : HUGE_VAL;
        return _unscaled.sign() < 0 ? -magnitude : magnitude;
    }
    return d;
}
