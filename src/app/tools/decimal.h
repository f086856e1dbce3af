#pragma once
// Exact decimal number for money and quantities: an arbitrary-size integer
// (the unscaled value) and the count of digits after the point (the scale).
// 12.50 is unscaled 1250 with scale 2; it equals 12.5 but remembers its scale.
#include <QString>
#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class Decimal {
public:
    using BigInt = boost::multiprecision::cpp_int;

    // Exponents in texts such as "1e-7" are accepted up to this size, so a
    // hostile text cannot make us build a number with billions of digits.
    static constexpr int maxExponent = 4096;

    Decimal() = default;
    Decimal(long long value) : _unscaled(value) {} // NOLINT: whole numbers convert implicitly
    Decimal(BigInt unscaled, int scale);

    // A decimal text: optional sign, digits with an optional point, optional
    // exponent ("075" is 75, never octal). None when the text is anything else.
    static std::optional<Decimal> tryParse(std::string_view text);
    // As tryParse; throws std::invalid_argument naming the value otherwise.
    static Decimal parse(std::string_view text);
    static Decimal parse(const QString &text);
    static Decimal parse(const char *text) { return parse(std::string_view(text)); }
    // Through the shortest text that reads back as the same real number,
    // so 12.5 gives 12.5 and 0.1 gives 0.1. Throws for NaN and infinities.
    static Decimal fromDouble(double value);

    const BigInt &unscaled() const { return _unscaled; }
    int scale() const { return _scale; }
    int signum() const { return _unscaled.sign(); }
    bool isZero() const { return _unscaled.is_zero(); }
    // True when there is no fraction (12.00 is whole).
    bool isWhole() const;

    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator-() const { return Decimal(BigInt(-_unscaled), _scale); }
    Decimal &operator+=(const Decimal &other);
    Decimal &operator-=(const Decimal &other);

    // Compares values: 12.50 == 12.5.
    std::strong_ordering operator<=>(const Decimal &other) const;
    bool operator==(const Decimal &other) const { return (*this <=> other) == std::strong_ordering::equal; }

    // Rounded to `places` digits after the point; the result has exactly that scale
    // unless the value already had fewer digits.
    Decimal floor(int places = 0) const;
    Decimal ceil(int places = 0) const;
    Decimal truncate(int places = 0) const;    // toward zero
    Decimal round(int places = 0) const;       // half away from zero

    // Canonical text without trailing zeros and without exponent: "12.5", "120", "-0.07".
    std::string toStdString() const;
    QString toString() const { return QString::fromStdString(toStdString()); }
    double toDouble() const;

private:
    enum class RoundMode { floor, ceil, truncate, halfUp };
    Decimal rounded(int places, RoundMode mode) const;
    BigInt scaledTo(int scale) const;
    // Raises the scale to `scale` (>= the current one) without changing the value.
    void rescale(int scale);
    template <bool Add> Decimal &accumulate(const Decimal &other);

    BigInt _unscaled = 0;
    int _scale = 0;
};

// value times 10 to the power n (n >= 0).
Decimal::BigInt timesPow10(const Decimal::BigInt &value, int n);
