/*
 * Turns JSON text into an ordered Json value, trying a quick reader first and the library's parser
 * second. FastParser walks the text once by recursive descent and returns nothing as soon as it
 * meets something it does not plainly accept. The text is then read again from its start by the
 * library's SAX parser, which drives BottomUpBuilder. Both readers collect the contents of a
 * container before creating it, let the last duplicate key win, and keep integers beyond 64 bits
 * as strings of digits. The two entry points differ in how they report malformed text: parseJson
 * throws, tryParseJson returns nullopt.
 */
#include "support/libs/json_parse.h"

#include <charconv>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Accepts an optional minus followed by digits only: -12 passes, while a lone minus, 1.0 and 1e5
// do not.
bool isIntegerText(const std::string &text)
{
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    if (first == text.size())
        return false;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Collects the members of every open object and array, and builds the value
// only when it closes.
class BottomUpBuilder {
public:
    explicit BottomUpBuilder(bool allowExceptions) : _allowExceptions(allowExceptions) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    // Callers must expect a string for a huge integer: 18446744073709551616, which is 2^64,
    // arrives as text, while 1.5 and 1e30 stay doubles.
    bool number_float(Json::number_float_t value, const Json::string_t &raw)
    {
        // An integer beyond 64 bits reaches here as a double, rounded: keep its digits instead.
        if (isIntegerText(raw))
            return put(Json(raw));
        return put(Json(value));
    }
    bool string(Json::string_t &value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        _open.push_back(Frame{true, {}, {}, {}});
        return true;
    }
    bool key(Json::string_t &key)
    {
        // The key waits in the innermost frame until put pairs it with the value that follows.
        _open.back().key = std::move(key);
        return true;
    }
    bool end_object()
    {
        // The frame is popped before put runs, so that put sees the parent on top and attaches the
        // finished object there, or makes it the root when nothing else is open.
        Frame frame = std::move(_open.back());
        _open.pop_back();
        Json object = Json::object();
        auto &members = object.get_ref<Json::object_t &>();
        members.reserve(frame.members.size());
        for (auto &[key, value] : frame.members) {
            // A repeated key keeps its first position: {"a":1,"b":2,"a":3} becomes a = 3, then b =
            // 2. The lookup scans the ordered object from its start, so its cost grows with the
            // number of members.
            const auto found = members.find(key);
            if (found != members.end())
                found->second = std::move(value);
            else
                members.emplace(std::move(key), std::move(value));
        }
        return put(std::move(object));
    }

    bool start_array(std::size_t)
    {
        _open.push_back(Frame{false, {}, {}, {}});
        return true;
    }
    bool end_array()
    {
        Frame frame = std::move(_open.back());
        _open.pop_back();
        Json array = Json::array();
        // The collected vector is handed over whole, so no element is copied.
        array.get_ref<Json::array_t &>() = std::move(frame.items);
        return put(std::move(array));
    }

    // The hundreds digit of the library's error id selects the type: 101 gives 1, a parse_error,
    // and 406 gives 4, an out_of_range. The cast back to the concrete type is needed because
    // throwing through the base reference would slice the exception, and handlers for the concrete
    // type would miss it.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        _failed = true;
        if (_allowExceptions) {
            // The same exception types the library's own parser throws.
            switch ((error.id / 100) % 100) {
            case 1:
                throw *static_cast<const Json::parse_error *>(&error);
            case 4:
                throw *static_cast<const Json::out_of_range *>(&error);
            default:
                break;
            }
        }
        // Returning false tells the library to stop parsing.
        return false;
    }

    bool failed() const { return _failed; }
    // Moves the root out, so it is meant to be called once, after the parse has succeeded.
    Json take() { return std::move(_root); }

private:
    // One open container. Objects fill members and key, arrays fill items; isObject tells put
    // which to use.
    struct Frame {
        bool isObject;
        std::vector<std::pair<Json::string_t, Json>> members;
        std::vector<Json> items;
        Json::string_t key;
    };

    // Receives scalars and finished containers alike. Moving the key out of the frame is fine
    // because key() assigns a new one before the next member's value.
    bool put(Json value)
    {
        if (_open.empty()) {
            _root = std::move(value);
            return true;
        }
        Frame &frame = _open.back();
        if (frame.isObject)
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        else
            frame.items.push_back(std::move(value));
        return true;
    }

    bool _allowExceptions;
    bool _failed = false;
    std::vector<Frame> _open;
    Json _root;
};

// The common case, valid JSON, read in one pass over the text: runs of plain
// characters are copied at once, where the library's lexer handles every
// character on its own and records it for its error messages. Anything it
// does not take as plainly valid (a syntax error, a control character, bad
// UTF-8, a number out of range, deep nesting) makes it give up, and the
// library's parser reads the text again, so results and errors stay the
// library's own.
class FastParser {
public:
    // Keeps pointers into the text, which must outlive the parser. The stacks are shared by the
    // whole thread, so two parsers must not be alive on one thread at once: the destructor of
    // either empties them for both.
    explicit FastParser(std::string_view text)
        : _p(text.data()), _end(text.data() + text.size()), _members(scratch().members), _items(scratch().items)
    {
    }
    ~FastParser()
    {
        // A parse that gave up leaves its open containers behind.
        _members.clear();
        _items.clear();
        // A rare huge document does not keep its room for good.
        if (_members.capacity() > keptCapacity)
            _members.shrink_to_fit();
        // Shrinking works only after the clear above, since shrink_to_fit keeps room for the
        // elements still held.
        if (_items.capacity() > keptCapacity)
            _items.shrink_to_fit();
    }
    // A copy would refer to the same stacks, and destroying it would wipe the entries of the
    // original.
    FastParser(const FastParser &) = delete;
    FastParser &operator=(const FastParser &) = delete;

    // An empty result means "not plainly valid" and is not yet an error. Only blanks may follow
    // the value, so "1 2" gives up here.
    std::optional<Json> parse()
    {
        skipBlanks();
        Json value;
        if (!parseValue(value, 0))
            return std::nullopt;
        skipBlanks();
        if (_p != _end)
            return std::nullopt;
        return value;
    }

private:
    // Parsing recurses once per nested container, so this bounds the use of the native stack. The
    // outermost container has depth 1: 200 levels are read here, and the 201st sends the text to
    // the library, where the open containers sit in the builder's vector instead.
    static constexpr int maxDepth = 200;
    // Counted in elements, not bytes, and applied to each stack separately.
    static constexpr size_t keptCapacity = 1024;

    // Members and elements of the containers still open, innermost last. Kept
    // per thread from one parse to the next: grown afresh for every document,
    // the stacks cost more in the allocator than they saved.
    struct Scratch {
        std::vector<std::pair<Json::string_t, Json>> members;
        Json::array_t items;
    };
    static Scratch &scratch()
    {
        // One pair of stacks per thread lets threads parse at the same time without a lock.
        thread_local Scratch stacks;
        return stacks;
    }

    void skipBlanks()
    {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t'))
            ++_p;
    }

    // The length is compared first, so nothing past the end is read. What follows the word is not
    // checked here: in "truex" the x is refused by the caller's next step.
    bool literal(std::string_view word)
    {
        if (size_t(_end - _p) < word.size() || std::string_view(_p, word.size()) != word)
            return false;
        _p += word.size();
        return true;
    }

    // Expects blanks to be skipped already and chooses by the first byte. On failure neither _p
    // nor out is restored, because every caller passes the failure up and the whole attempt is
    // dropped.
    bool parseValue(Json &out, int depth)
    {
        if (_p >= _end)
            return false;
        switch (*_p) {
        case '{': return parseObject(out, depth + 1);
        case '[': return parseArray(out, depth + 1);
        case '"': {
            Json::string_t text;
            if (!parseString(text))
                return false;
            out = Json(std::move(text));
            return true;
        }
        case 't':
            if (!literal("true"))
                return false;
            out = Json(true);
            return true;
        case 'f':
            if (!literal("false"))
                return false;
            out = Json(false);
            return true;
        case 'n':
            if (!literal("null"))
                return false;
            out = Json(nullptr);
            return true;
        default: return parseNumber(out);
        }
    }

    bool parseObject(Json &out, int depth)
    {
        if (depth > maxDepth)
            return false;
        ++_p; // {
        skipBlanks();
        if (_p < _end && *_p == '}') {
            ++_p;
            out = Json::object();
            return true;
        }
        // Members gather on the scratch stack, above those of the objects still
        // open, so the object's own list is allocated once, at its size.
        const size_t first = _members.size();
        for (;;) {
            skipBlanks();
            // Also reached after a comma, so a trailing comma as in {"a":1,} gives up here.
            if (_p >= _end || *_p != '"')
                return false;
            Json::string_t key;
            if (!parseString(key))
                return false;
            skipBlanks();
            if (_p >= _end || *_p != ':')
                return false;
            ++_p;
            skipBlanks();
            Json value;
            if (!parseValue(value, depth))
                return false;
            // Pushed only once the value is complete, when nested objects have removed their own
            // entries. In {"a":{"b":1},"c":2} b takes slot 0 and is removed, then a takes slot 0
            // and c slot 1.
            _members.emplace_back(std::move(key), std::move(value));
            const Next next = afterItem('}');
            if (next == Next::bad)
                return false;
            if (next == Next::end)
                break;
        }
        out = Json::object();
        auto &object = out.get_ref<Json::object_t &>();
        object.reserve(_members.size() - first);
        for (size_t i = first; i < _members.size(); ++i) {
            auto &[key, value] = _members[i];
            // Duplicate keys: the last value wins, in the place of the first.
            const auto found = object.find(key);
            if (found != object.end())
                found->second = std::move(value);
            else
                object.emplace(std::move(key), std::move(value));
        }
        // Removes just this object's entries, already moved from, and leaves those of the
        // enclosing objects on top again.
        _members.resize(first);
        return true;
    }

    // After a member or an element: a comma asks for the next, `close` ends the
    // container, anything else is malformed.
    enum class Next { item, end, bad };
    Next afterItem(char close)
    {
        skipBlanks();
        if (_p >= _end)
            return Next::bad;
        if (*_p == ',') {
            ++_p;
            return Next::item;
        }
        if (*_p != close)
            return Next::bad;
        ++_p;
        return Next::end;
    }

    bool parseArray(Json &out, int depth)
    {
        if (depth > maxDepth)
            return false;
        ++_p; // [
        skipBlanks();
        if (_p < _end && *_p == ']') {
            ++_p;
            out = Json::array();
            return true;
        }
        // Everything below this index belongs to arrays still open around this one.
        const size_t first = _items.size();
        for (;;) {
            skipBlanks();
            Json value;
            // After a trailing comma the closing bracket lands here and is refused as a number.
            if (!parseValue(value, depth))
                return false;
            _items.push_back(std::move(value));
            const Next next = afterItem(']');
            if (next == Next::bad)
                return false;
            if (next == Next::end)
                break;
        }
        out = Json::array();
        auto &items = out.get_ref<Json::array_t &>();
        items.reserve(_items.size() - first);
        // The elements are moved one by one because the stack also holds those of the outer
        // arrays, so it cannot be handed over whole.
        std::move(_items.begin() + std::ptrdiff_t(first), _items.end(), std::back_inserter(items));
        _items.resize(first);
        return true;
    }

    static bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

    // One UTF-8 sequence starting at _p (its first byte 0x80 or above), as the
    // library accepts them; appended to out.
    bool utf8Sequence(Json::string_t &out)
    {
        // Read as unsigned, since plain char may be signed and the range checks below would then
        // fail for bytes from 0x80 up.
        const auto *u = reinterpret_cast<const unsigned char *>(_p);
        const size_t left = size_t(_end - _p);
        const unsigned char c = u[0];
        size_t n = 0;
        // Two-byte sequences start at C2, because C0 and C1 could only encode ASCII in an overlong
        // form.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            if (left < 2 || !continuation(u[1]))
                return false;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (left < 3 || !continuation(u[1]) || !continuation(u[2]))
                return false;
            // After E0 a second byte below A0 would be an overlong form; after ED one above 9F
            // would encode a surrogate, D800 to DFFF.
            if ((c == 0xE0 && u[1] < 0xA0) || (c == 0xED && u[1] > 0x9F))
                return false;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (left < 4 || !continuation(u[1]) || !continuation(u[2]) || !continuation(u[3]))
                return false;
            // After F0 a second byte below 90 is again overlong; after F4 one above 8F would pass
            // U+10FFFF, the last code point.
            if ((c == 0xF0 && u[1] < 0x90) || (c == 0xF4 && u[1] > 0x8F))
                return false;
        } else {
            return false;
        }
        out.append(_p, n);
        _p += n;
        return true;
    }

    // Reads four hex digits, most significant first: 00e9 gives 233. The position moves only when
    // all four are good.
    bool hex4(unsigned &value)
    {
        if (_end - _p < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = _p[i];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        _p += 4;
        return true;
    }

    // Writes a code point as UTF-8, six bits per continuation byte. U+20AC takes the three-byte
    // branch: 2, 02 and 2C become E2 82 AC.
    static void appendCodePoint(Json::string_t &out, unsigned cp)
    {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }

    // Expects _p on the opening quote and appends to out, so the caller passes an empty string. On
    // success _p stands just past the closing quote.
    bool parseString(Json::string_t &out)
    {
        ++_p; // opening quote
        for (;;) {
            const char *run = _p;
            while (_p < _end) {
                const auto c = static_cast<unsigned char>(*_p);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++_p;
            }
            // Copies the whole plain run at once; it is empty when two special bytes stand side by
            // side.
            out.append(run, size_t(_p - run));
            if (_p >= _end)
                return false;
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                ++_p;
                return true;
            }
            // A raw control character is not allowed inside a JSON string; it has to be written as
            // an escape.
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!utf8Sequence(out))
                    return false;
                continue;
            }
            // An escape.
            ++_p;
            if (_p >= _end)
                return false;
            const char e = *_p++;
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp))
                    return false;
                // A low surrogate is valid only as the second half of a pair, which the next
                // branch consumes.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u')
                        return false;
                    _p += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendCodePoint(out, cp);
                break;
            }
            default: return false;
            }
        }
    }

    bool parseNumber(Json &out)
    {
        const char *start = _p;
        const bool negative = _p < _end && *_p == '-';
        if (negative)
            ++_p;
        if (_p >= _end)
            return false;
        // A leading zero stands alone. In 01 the number ends after the 0, and the 1 is then
        // refused by whoever expects a comma, a closing bracket or the end.
        if (*_p == '0') {
            ++_p;
        } else if (*_p >= '1' && *_p <= '9') {
            while (_p < _end && *_p >= '0' && *_p <= '9')
                ++_p;
        } else {
            return false;
        }
        bool integer = true;
        if (_p < _end && *_p == '.') {
            integer = false;
            ++_p;
            const char *digits = _p;
            while (_p < _end && *_p >= '0' && *_p <= '9')
                ++_p;
            if (_p == digits)
                return false;
        }
        if (_p < _end && (*_p == 'e' || *_p == 'E')) {
            integer = false;
            ++_p;
            if (_p < _end && (*_p == '+' || *_p == '-'))
                ++_p;
            const char *digits = _p;
            while (_p < _end && *_p >= '0' && *_p <= '9')
                ++_p;
            if (_p == digits)
                return false;
        }
        const std::string_view text(start, size_t(_p - start));
        if (integer) {
            // The sign selects the stored type: -5 becomes a signed integer, 5 an unsigned one.
            if (negative) {
                Json::number_integer_t value = 0;
                const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
                if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
                    out = Json(value);
                    return true;
                }
            } else {
                Json::number_unsigned_t value = 0;
                const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
                if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
                    out = Json(value);
                    return true;
                }
            }
            // Beyond 64 bits: the digits, as the builder below keeps them.
            out = Json(Json::string_t(text));
            return true;
        }
        // from_chars ignores the locale, so the decimal separator is a point whatever the program
        // has set.
        Json::number_float_t value = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        // Numbers such as 1e400 are too large for a double and end here.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            return false; // out of range: the library's own reading decides
        out = Json(value);
        return true;
    }

    // The next unread character; it moves forward only, up to _end.
    const char *_p;
    const char *_end;
    std::vector<std::pair<Json::string_t, Json>> &_members;
    Json::array_t &_items;
};

} // namespace

// Throws the library's parse_error or out_of_range when its own parser refuses the text as well.
Json parseJson(std::string_view text)
{
    if (auto fast = FastParser(text).parse())
        return std::move(*fast);
    BottomUpBuilder builder(true);
    // Starts again from the first character, so nothing the failed quick attempt consumed is lost.
    Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    return builder.take();
}

// A document that is just null yields a filled optional holding a JSON null; nullopt is kept for
// text that cannot be parsed, empty text included.
std::optional<Json> tryParseJson(std::string_view text)
{
    if (auto fast = FastParser(text).parse())
        return fast;
    BottomUpBuilder builder(false);
    // The builder was created with false, so a syntax error comes back as a false result instead
    // of an exception.
    if (!Json::sax_parse(text.data(), text.data() + text.size(), &builder) || builder.failed())
        return std::nullopt;
    return builder.take();
}
