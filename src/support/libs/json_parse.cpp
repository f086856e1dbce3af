#include "support/libs/json_parse.h"

#include <utility>
#include <vector>

namespace {

// Collects the members of every open object and array, and builds the value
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

// only when it closes.
class BottomUpBuilder {
public:
    explicit BottomUpBuilder(bool allowExceptions) : _allowExceptions(allowExceptions) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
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
        _open.back().key = std::move(key);
        return true;
    }
    bool end_object()
    {
        Frame frame = std::move(_open.back());
        _open.pop_back();
        Json object = Json::object();
        auto &members = object.get_ref<Json::object_t &>();
        members.reserve(frame.members.size());
        for (auto &[key, value] : frame.members) {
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
        array.get_ref<Json::array_t &>() = std::move(frame.items);
        return put(std::move(array));
    }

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
        return false;
    }

    bool failed() const { return _failed; }
    Json take() { return std::move(_root); }

private:
    struct Frame {
        bool isObject;
        std::vector<std::pair<Json::string_t, Json>> members;
        std::vector<Json> items;
        Json::string_t key;
    };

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

} // namespace

Json parseJson(std::string_view text)
{
    BottomUpBuilder builder(true);
    Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    return builder.take();
}

std::optional<Json> tryParseJson(std::string_view text)
{
    BottomUpBuilder builder(false);
    if (!Json::sax_parse(text.data(), text.data() + text.size(), &builder) || builder.failed())
        return std::nullopt;
    return builder.take();
}
