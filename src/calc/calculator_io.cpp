/*
 * Checks, reads and writes the inputs and outputs of calculators, as JSON or as the text cells of
 * a batch row. JSON goes from parseJsonText() through checkInput() into a Row by fillRow(), then
 * to the calculator's row function, and back out by toJson(); completeFromRow() ties these steps
 * into one function. A batch cell goes through parseCell() into the same kind of slot. Both routes
 * judge values by the same FieldSpec list, in which a dotted key names a nested value. A refusal
 * travels as a UsageError holding the key, the value shown and what is allowed. fillRow() does not
 * check values, so validation has to come before it.
 */
#include "calc/calculator_io.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>

#include "core/amount_text.h"
#include "core/echo_text.h"
#include "core/field_limits.h"
#include "taxengine/day_number.h"

namespace gx::io {

namespace {

std::string shownValue(std::string_view v) {
    return echoText(v);
}

// A string is shown without its JSON quotes and anything else as compact JSON. The replace handler
// matters: the default one throws on broken UTF-8, and here the value is already part of an error.
std::string shownJson(const json& v) {
    if (v.is_string())
        return shownValue(v.get_ref<const std::string&>());
    return shownValue(v.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Two zeros stand for no range at all. A minimum of 0 with a maximum of 100 still counts as a
// range.
bool rangeGiven(const FieldSpec& s) {
    return s.min != 0 || s.max != 0;
}

// A number as JSON and programs write it: the plain form ("-1234.5"), or any other a full
// conversion reads ("4e1").
std::optional<double> parseNumber(std::string_view t) {
    if (PlainFigure figure; readPlainFigure(t, figure))
        return figure.negative ? -figure.magnitude() : figure.magnitude();
    double v = 0;
    if (t.empty())
        return std::nullopt;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be used up, so "4e1x" is refused. from_chars also accepts "inf" and
    // "nan", which the last test turns away.
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// One choice that is not a number makes the whole field a text choice: "0.8" and "0.2" are
// numeric, but adding "none" would end that. An empty list is not numeric.
bool numericChoice(const FieldSpec& s) {
    if (s.choices.empty())
        return false;
    for (const auto& c : s.choices)
        if (!parseNumber(c))
            return false;
    return true;
}

// Exactly: 0.19999999999999998 is not the 0.2 option.
bool matchesNumericChoice(const FieldSpec& s, double v) {
    // parseNumber() is dereferenced without a test, so numericChoice() must have been true for
    // this spec; both callers ask it first.
    for (const auto& c : s.choices)
        if (*parseNumber(c) == v)
            return true;
    return false;
}

// decimals: what the number's own text needs after the point, when the caller read one.
std::optional<UsageError> checkNumber(const FieldSpec& spec, double v, std::string_view shown,
                                      std::optional<int> decimals = std::nullopt) {
    // numberFits() holds the rule itself; this function turns its refusal into a message.
    if (!numberFits(spec, v, decimals))
        return UsageError{spec.key, shownValue(shown), describeAllowed(spec)};
    return std::nullopt;
}

// Both ends of the range are allowed. `day` may be null when the caller needs only the verdict, as
// for JSON, and it is left untouched when the date is refused.
std::optional<UsageError> checkDate(const FieldSpec& spec, std::string_view t, double* day) {
    auto d = parseDate(std::string(t));
    if (!d || (rangeGiven(spec) && (*d < spec.min || *d > spec.max)))
        return UsageError{spec.key, shownValue(t), describeAllowed(spec)};
    if (day)
        *day = *d;
    return std::nullopt;
}

// Counts characters and not bytes, by skipping UTF-8 continuation bytes, those of the form
// 10xxxxxx. An é, stored as 0xC3 0xA9, counts as one.
std::size_t utf8Length(std::string_view t) {
    std::size_t n = 0;
    for (char c : t)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}


std::optional<UsageError> checkText(const FieldSpec& spec, std::string_view t) {
    // plainText() is asked first, so the length is counted only on valid UTF-8. A maxLength of 0
    // means no limit.
    if (!plainText(t) || (spec.maxLength > 0 && utf8Length(t) > static_cast<std::size_t>(spec.maxLength)))
        return UsageError{spec.key, shownValue(t), describeAllowed(spec)};
    return std::nullopt;
}

// The match is exact, so a difference in case or a stray space is refused.
std::optional<UsageError> checkTextChoice(const FieldSpec& spec, std::string_view t) {
    if (std::find(spec.choices.begin(), spec.choices.end(), t) == spec.choices.end())
        return UsageError{spec.key, shownValue(t), describeAllowed(spec)};
    return std::nullopt;
}

// At most nine digits keeps the value below 1,000,000,000, so the std::stoul() call in find()
// cannot go out of range. The test for an empty segment is needed because all_of() is true for no
// characters.
bool isIndex(std::string_view seg) {
    return !seg.empty() && seg.size() < 10 &&
           std::all_of(seg.begin(), seg.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const FieldSpec* exactSpec(const std::vector<FieldSpec>& specs, std::string_view key) {
    for (const auto& s : specs)
        if (s.key == key)
            return &s;
    return nullptr;
}

// The prefix is passed with its closing dot, so that "rate." does not match a key "rates". The key
// must also be longer than the prefix, so something has to follow it.
bool hasPrefix(const std::vector<FieldSpec>& specs, const std::string& prefix) {
    for (const auto& s : specs)
        if (s.key.size() > prefix.size() && s.key.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// The keys one level below `prefix` ("" for the top), in declaration order, for the message.
std::string keysBelow(const std::vector<FieldSpec>& specs, const std::string& prefix,
                      const std::vector<std::string>& extra) {
    std::vector<std::string> keys;
    for (const auto& s : specs) {
        // With the keys "a.b.c", "a.b.d" and "a.e" and the prefix "a.", the heads are b, b and e,
        // and the result reads "one of the keys b, e".
        if (s.key.compare(0, prefix.size(), prefix) != 0 || s.key.size() <= prefix.size())
            continue;
        std::string rest = s.key.substr(prefix.size());
        std::string head = rest.substr(0, rest.find('.'));
        if (std::find(keys.begin(), keys.end(), head) == keys.end())
            keys.push_back(head);
    }
    // The extra keys are accepted at the top level only, so they are listed only there.
    if (prefix.empty())
        for (const auto& e : extra)
            if (std::find(keys.begin(), keys.end(), e) == keys.end())
                keys.push_back(e);
    std::string out = "one of the keys ";
    for (std::size_t i = 0; i < keys.size(); ++i)
        out += (i ? ", " : "") + keys[i];
    return keys.empty() ? "no keys" : out;
}

// Declared ahead because checkMember() and checkLevel() call each other, one step down the input
// at a time.
std::optional<UsageError> checkLevel(const json& value, const std::string& path,
                                     const std::vector<FieldSpec>& specs,
                                     const std::vector<std::string>& extra);

// `key` is the full path of the offending member, while `prefix` selects which keys are offered in
// its place.
UsageError dottedKey(const std::string& key, const json& value, const std::vector<FieldSpec>& specs,
                     const std::string& prefix, const std::vector<std::string>& extra) {
    return UsageError{key, shownJson(value),
                      keysBelow(specs, prefix, extra) +
                          " (a dotted name is a batch column; in JSON a nested key is a nested object)"};
}

// One member at `path`: a declared leaf, or a container holding declared dotted keys.
std::optional<UsageError> checkMember(const json& value, const std::string& path,
                                      const std::vector<FieldSpec>& specs,
                                      const std::vector<std::string>& extra) {
    // A path declared as a field is checked as a value and goes no deeper; otherwise it has to be
    // the beginning of some declared key.
    if (const FieldSpec* s = exactSpec(specs, path))
        return checkValue(*s, value);
    const std::string prefix = path + ".";
    if (!hasPrefix(specs, prefix)) {
        // The message lists the keys that would have been right at this level. For "a.b.x" the
        // parent is "a.b."; for a top-level name it is empty, which brings in the extra keys as
        // well.
        const auto dot = path.rfind('.');
        const std::string parent = dot == std::string::npos ? "" : path.substr(0, dot + 1);
        return UsageError{path, shownJson(value), keysBelow(specs, parent, extra)};
    }
    // The path leads to deeper keys, so a plain value here would leave those keys without a place.
    if (!value.is_object() && !value.is_array())
        return UsageError{path, shownJson(value), "an object with " + keysBelow(specs, prefix, {})};
    return checkLevel(value, path, specs, extra);
}

std::optional<UsageError> checkLevel(const json& value, const std::string& path,
                                     const std::vector<FieldSpec>& specs,
                                     const std::vector<std::string>& extra) {
    const std::string prefix = path.empty() ? "" : path + ".";
    if (value.is_array()) {
        // An array element is checked under its index, so {"kids":[{"age":5}]} is matched with a
        // field "kids.0.age". An element past the last declared index has no matching key and is
        // refused.
        for (std::size_t i = 0; i < value.size(); ++i)
            if (auto e = checkMember(value[i], prefix + std::to_string(i), specs, extra))
                return e;
        return std::nullopt;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        // The extra keys are passed over without looking at their values.
        if (path.empty() && std::find(extra.begin(), extra.end(), it.key()) != extra.end())
            continue;
        // Dotted names are batch columns; in JSON a nested key is a nested object, and a dotted
        // member would otherwise be accepted here and never read.
        if (it.key().find('.') != std::string::npos)
            return dottedKey(prefix + it.key(), it.value(), specs, prefix, extra);
        if (auto e = checkMember(it.value(), prefix + it.key(), specs, extra))
            return e;
    }
    return std::nullopt;
}

// Cuts the first segment off `rest` and returns it: "a.b.c" gives "a" and leaves "b.c". After the
// last segment `rest` is empty, which the callers take as the end of the key.
std::string_view segment(std::string_view& rest) {
    const auto dot = rest.find('.');
    std::string_view seg = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    return seg;
}

// Builds the value through the library's own DOM builder while it keeps the dotted key of
// the value being read, so that an error can name it, and refuses nesting past the cap before
// it is built (a deep value would otherwise exhaust the stack later).
class JsonReader {
public:
    // The false turns off exceptions in the DOM builder, so errors are reported through return
    // values and error_.
    explicit JsonReader(json& result) : dom_(result, false) {}

    bool null() { return value(dom_.null()); }
    bool boolean(bool v) { return value(dom_.boolean(v)); }
    // The check runs before the builder takes the number and before value() steps the index, so a
    // refusal names the element being read.
    bool number_integer(json::number_integer_t v) { return whole(static_cast<double>(v), v) && value(dom_.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return whole(static_cast<double>(v), v) && value(dom_.number_unsigned(v)); }
    // The token is the number as it was written, which is the only place where digits lost in the
    // conversion can still be noticed.
    bool number_float(json::number_float_t v, const std::string& token) {
        if (!typedExactly(token, v))
            return fail(token, "a number a double holds exactly as typed (at most 15 significant digits)");
        return value(dom_.number_float(v, token));
    }
    bool string(std::string& v) { return value(dom_.string(v)); }
    bool binary(json::binary_t& v) { return value(dom_.binary(v)); }
    // open() goes first, so a level past the cap is refused before the builder creates it.
    bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
    // Stored before the member's value is read, so an error in that value can name this key.
    bool key(std::string& k) {
        levels_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() { return close(dom_.end_object()); }
    bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
    bool end_array() { return close(dom_.end_array()); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
        // An error recorded earlier is kept, since it already names its key.
        if (error_)
            return false;
        if (e.id == 406) // a number too large for a double
            return fail(token, "a finite number");
        // The library's message starts with a tag in square brackets; the text after "] " is the
        // part meant for the reader.
        std::string why = e.what();
        if (auto p = why.find("] "); p != std::string::npos)
            why = why.substr(p + 2);
        error_ = UsageError{"input", "", "a JSON object (" + why + ")"};
        return false;
    }

    const std::optional<UsageError>& error() const { return error_; }

private:
    // One open object or array. An array uses `index`, the count of elements already finished, and
    // an object uses `key`, the member now being read.
    struct Level {
        bool array;
        std::size_t index = 0;
        std::string key;
    };

    // Joins the open levels in the dotted form that field keys use: key "a", index 2, key "b"
    // gives "a.2.b". Outside any level the name is "input".
    std::string path() const {
        std::string p;
        for (const auto& l : levels_)
            p += (p.empty() ? "" : ".") + (l.array ? std::to_string(l.index) : l.key);
        return p.empty() ? "input" : p;
    }
    bool fail(const std::string& shown, const std::string& allowed) {
        error_ = UsageError{path(), shownValue(shown), allowed};
        return false;
    }
    // The parts are tried from left to right, and fail() at the end both records the error and
    // supplies the false result.
    template <class Int> bool whole(double d, Int v) {
        // Below 2^53 every whole number is a double exactly (and no larger one rounds to one below
        // it); only larger ones need the check.
        return std::fabs(d) < 9007199254740992.0 || typedExactly(std::to_string(v), d) ||
               fail(std::to_string(v), "a number a double holds exactly as typed (at most 15 significant digits)");
    }
    // Called after each finished value, plain or nested. In an array it moves on to the next
    // element; in an object there is nothing to step, because the next key() call replaces the
    // name.
    bool value(bool ok) {
        if (!levels_.empty() && levels_.back().array)
            ++levels_.back().index;
        return ok;
    }
    // Exactly kMaxJsonDepth levels may be open; the next one is refused. The error names the input
    // as a whole and leaves its value empty, for parseJsonText() to fill in.
    bool open(bool array) {
        if (levels_.size() >= kMaxJsonDepth) {
            error_ = UsageError{"input", "", "JSON nested at most " + std::to_string(kMaxJsonDepth) + " levels deep"};
            return false;
        }
        levels_.push_back(Level{array, 0, {}});
        return true;
    }
    // The closed level is removed first, so that value() steps the index of the array around it
    // and not its own.
    bool close(bool ok) {
        levels_.pop_back();
        return value(ok);
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Level> levels_;
    std::optional<UsageError> error_;
};

} // namespace

// A control character (a NUL would cut the printed name short), C0, DEL or C1 (U+0080 to U+009F,
// which UTF-8 writes as 0xC2 0x80 .. 0xC2 0x9F), or a broken UTF-8 sequence has no place in a
// name or a text box.
bool plainText(std::string_view t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c < 0x20 || c == 0x7f)
            return false;
        // After 0xC2 the second byte decides: 0xC2 0x85 is a C1 control and refused, while 0xC2
        // 0xA0, a no-break space, passes. A 0xC2 at the very end is left for validUtf8() to
        // refuse.
        if (c == 0xC2 && i + 1 < t.size()) {
            const auto next = static_cast<unsigned char>(t[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return false;
        }
    }
    return validUtf8(t);
}

// `at` counts from 0 and the message from 1, so an offset of 4 is told as "byte 5".
UsageError nulByte(std::size_t at) {
    const std::string where = "byte " + std::to_string(at + 1);
    return {"input", where, "a text without NUL bytes (" + where + " is a NUL byte)"};
}

// Returns true with `value` set, or false with `error` set; the other argument keeps what it held.
// The JSON is built in a local, so a text that fails halfway leaves nothing in `value`.
bool parseJsonText(std::string_view text, json& value, UsageError& error) {
    // The JSON reader takes a NUL for the end of the text: what follows it would be passed over
    // unread, never refused.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        error = nulByte(nul);
        return false;
    }
    json result;
    JsonReader reader(result);
    const bool ok = json::sax_parse(text, &reader);
    if (!ok || reader.error()) {
        error = reader.error() ? *reader.error() : UsageError{"input", "", "a JSON text"};
        // An error about the text as a whole has no value of its own, so the first 40 bytes are
        // shown, with dots when there is more. An error that names a key keeps its own value.
        if (error.key == "input" && error.value.empty())
            error.value = shownValue(text.substr(0, 40)) + (text.size() > 40 ? "..." : "");
        return false;
    }
    value = std::move(result);
    return true;
}

// An empty key is printed as two quotes, so the line still shows which name was meant.
std::string UsageError::line() const {
    return (key.empty() ? std::string("\"\"") : echoText(key)) + ": value '" + echoText(value) +
           "' is not allowed; allowed: " + echoText(allowed, 4096);
}

std::string describeAllowed(const FieldSpec& spec) {
    // The same limits checkNumber applies, so that the help and the check cannot disagree.
    auto range = [&](const std::string& what) {
        const auto low = lowestAllowed(spec);
        const auto high = highestAllowed(spec);
        // The range is mentioned only when both ends are known. A decimal field from 0 to 100 with
        // two decimals reads "a number from 0 to 100, at most 2 decimals".
        if (low && high)
            return what + " from " + formatNumber(*low) + " to " + formatNumber(*high);
        return what;
    };
    switch (spec.kind) {
    case FieldKind::Integer:
        return range("a whole number");
    case FieldKind::Decimal: {
        std::string d = spec.decimals == 0   ? ", no decimals"
                        : spec.decimals == 1 ? ", at most 1 decimal"
                                             : ", at most " + std::to_string(spec.decimals) + " decimals";
        return range("a number") + d;
    }
    case FieldKind::Date:
        if (rangeGiven(spec))
            return "a dd/mm/yyyy date from " + formatDate(spec.min) + " to " + formatDate(spec.max);
        return "a dd/mm/yyyy date";
    case FieldKind::Text:
        return (spec.maxLength > 0 ? "a text of at most " + std::to_string(spec.maxLength) + " characters"
                                   : std::string("a text")) +
               " without control characters";
    case FieldKind::Boolean:
        return "true or false";
    // The last choice is joined by "or" and the earlier ones by commas. Text choices are quoted
    // and numeric ones are not, which also tells how each is written in JSON.
    case FieldKind::Choice: {
        const bool numeric = numericChoice(spec);
        std::string out;
        for (std::size_t i = 0; i < spec.choices.size(); ++i) {
            if (i)
                out += i + 1 == spec.choices.size() ? " or " : ", ";
            out += numeric ? spec.choices[i] : "\"" + spec.choices[i] + "\"";
        }
        return out;
    }
    }
    return "";
}

// The JSON type has to match the kind: the string "5" is refused for a number field, and 1 for a
// boolean one. A null is refused for every kind.
std::optional<UsageError> checkValue(const FieldSpec& spec, const json& value) {
    auto wrong = [&] { return UsageError{spec.key, shownJson(value), describeAllowed(spec)}; };
    switch (spec.kind) {
    case FieldKind::Integer:
    case FieldKind::Decimal:
    {
        if (!value.is_number())
            return wrong();
        const double v = value.get<double>();
        // A whole number beyond 2^53 has no exact double; the check and the model must see
        // the same figure. (Below 2^53 every whole number is one.)
        if (value.is_number_integer() && !(std::fabs(v) < 9007199254740992.0) && !typedExactly(value.dump(), v))
            return wrong();
        // The value's text only when it is refused: most values pass.
        if (numberFits(spec, v, std::nullopt))
            return std::nullopt;
        // Runs the test again in order to build the message.
        return checkNumber(spec, v, shownJson(value));
    }
    case FieldKind::Date:
        if (!value.is_string())
            return wrong();
        return checkDate(spec, value.get_ref<const std::string&>(), nullptr);
    case FieldKind::Text:
        if (!value.is_string())
            return wrong();
        return checkText(spec, value.get_ref<const std::string&>());
    case FieldKind::Boolean:
        if (!value.is_boolean())
            return wrong();
        return std::nullopt;
    case FieldKind::Choice:
        if (numericChoice(spec)) {
            // The option must be given as a JSON number here; the string "0.8" is refused.
            if (!value.is_number() || !matchesNumericChoice(spec, value.get<double>()))
                return wrong();
            return std::nullopt;
        }
        if (!value.is_string())
            return wrong();
        return checkTextChoice(spec, value.get_ref<const std::string&>());
    }
    return wrong();
}

// Looks only at the names at the top level and leaves their values unchecked, whereas checkInput()
// goes all the way down. The name of a container passes when some declared key begins with it.
std::optional<UsageError> checkKnownKeys(const json& input, const std::vector<FieldSpec>& specs,
                                         const std::vector<std::string>& extra) {
    if (!input.is_object())
        return UsageError{"input", shownJson(input), "a JSON object of input keys"};
    for (auto it = input.begin(); it != input.end(); ++it) {
        const std::string& k = it.key();
        if (k.find('.') != std::string::npos)
            return dottedKey(k, it.value(), specs, "", extra);
        if (exactSpec(specs, k) || hasPrefix(specs, k + ".") ||
            std::find(extra.begin(), extra.end(), k) != extra.end())
            continue;
        return UsageError{k, shownJson(it.value()), keysBelow(specs, "", extra)};
    }
    return std::nullopt;
}

// Walks the members that are present, so a declared key that is missing is no error. The empty
// path marks the top level, where the extra keys are accepted.
std::optional<UsageError> checkInput(const json& input, const std::vector<FieldSpec>& specs,
                                     const std::vector<std::string>& extra) {
    if (!input.is_object())
        return UsageError{"input", shownJson(input), "a JSON object of input keys"};
    return checkLevel(input, "", specs, extra);
}

// Follows a dotted key one segment at a time: "kids.1.age" goes through an object, an array and an
// object. The result points into `input` and is null when a step is missing, when an index is past
// the end, or when a plain value stands in the way.
const json* find(const json& input, std::string_view dottedKey) {
    const json* cur = &input;
    std::string_view rest = dottedKey;
    while (cur) {
        std::string_view seg = segment(rest);
        if (cur->is_object()) {
            auto it = cur->find(std::string(seg));
            cur = it == cur->end() ? nullptr : &*it;
        } else if (cur->is_array() && isIndex(seg)) {
            std::size_t i = std::stoul(std::string(seg));
            cur = i < cur->size() ? &(*cur)[i] : nullptr;
        } else {
            cur = nullptr;
        }
        // Without this stop the loop would go on to look for a member with an empty name.
        if (rest.empty())
            break;
    }
    return cur;
}

// Moves JSON values into slots in the order of the specs. A missing key and a null both leave the
// slot without its present mark.
void fillRow(const json& input, const std::vector<FieldSpec>& specs, Row& row) {
    row.resize(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const json* v = find(input, specs[i].key);
        if (!v || v->is_null())
            continue;
        Slot& s = row.slot(i);
        s.present = true;
        if (v->is_number())
            s.number = v->get<double>();
        else if (v->is_boolean())
            s.number = v->get<bool>() ? 1 : 0;
        else if (v->is_string()) {
            s.text = v->get_ref<const std::string&>();
            // A date keeps its text and also gets its day number. A text that is no date gives 0,
            // which checkInput() has ruled out for input it accepted.
            if (specs[i].kind == FieldKind::Date)
                s.number = parseDate(std::string(s.text)).value_or(0);
        }
    }
}

// Turns dotted output names into nested objects: a number for "a.b" becomes {"a":{"b":...}}. An
// output that was not set is left out and not written as null.
json toJson(const RowOut& out, const std::vector<std::string>& outputs) {
    json result = json::object();
    for (std::size_t i = 0; i < outputs.size() && i < out.size(); ++i) {
        const auto& v = out.at(i);
        if (v.kind == RowOut::Kind::None)
            continue;
        json* target = &result;
        std::string_view rest = outputs[i];
        for (;;) {
            std::string_view seg = segment(rest);
            if (rest.empty()) {
                // operator[] creates the member when it is missing and turns a null into an
                // object, so no level has to be prepared. A numeric segment becomes an object key
                // here, not an array index.
                json& leaf = (*target)[std::string(seg)];
                if (v.kind == RowOut::Kind::Number)
                    leaf = v.number;
                else if (v.kind == RowOut::Kind::Boolean)
                    leaf = v.number != 0;
                else
                    leaf = v.text;
                break;
            }
            target = &(*target)[std::string(seg)];
        }
    }
    return result;
}

// Reads one batch cell. An empty cell is accepted and leaves the slot not present, so the
// calculator can use its default.
std::optional<UsageError> parseCell(const FieldSpec& spec, std::string_view cell, Slot& slot) {
    slot = Slot{};
    if (cell.empty())
        return std::nullopt;
    auto wrong = [&] { return UsageError{spec.key, shownValue(cell), describeAllowed(spec)}; };
    switch (spec.kind) {
    case FieldKind::Integer:
    case FieldKind::Decimal: {
        // A cell is read as the window's edit reads typed text ("15 000", "7 500,50"), which
        // already keeps to the field's decimals; a number in exponent form ("4e1"), as a program
        // may write it, is read as JSON reads it and judged by its own decimal text.
        const int decimals = spec.kind == FieldKind::Integer ? 0 : spec.decimals;
        const AmountReading amount = readAmount(cell, decimals);
        std::optional<double> v;
        std::optional<int> needed;
        if (amount.status == AmountStatus::Number) {
            // `needed` stays empty on this path, because readAmount() was already given the
            // field's decimals.
            v = amount.value;
        } else if (cell.find_first_of("eE") != std::string_view::npos) {
            v = parseNumber(cell);
            auto typed = decimalText(cell);
            if (!v || !typed || !typedExactly(cell, *v))
                return wrong();
            // The decimals are counted on the value written out: 2.5e-1 is 0.25 and needs two.
            needed = decimalsNeeded(*typed);
        }
        if (!v)
            return wrong();
        if (auto e = checkNumber(spec, *v, cell, needed))
            return e;
        slot.number = *v;
        break;
    }
    case FieldKind::Date:
        if (auto e = checkDate(spec, cell, &slot.number))
            return e;
        slot.text = cell;
        break;
    case FieldKind::Text:
        if (auto e = checkText(spec, cell))
            return e;
        slot.text = cell;
        break;
    case FieldKind::Boolean:
        // Only these two spellings count; "TRUE" and "1" are refused.
        if (cell == "true")
            slot.number = 1;
        else if (cell == "false")
            slot.number = 0;
        else
            return wrong();
        break;
    case FieldKind::Choice:
        if (numericChoice(spec)) {
            auto v = parseNumber(cell);
            if (!v || !typedExactly(cell, *v) || !matchesNumericChoice(spec, *v))
                return wrong();
            slot.number = *v;
        } else if (auto e = checkTextChoice(spec, cell)) {
            return e;
        }
        // Both kinds of choice keep the cell's text, and a numeric one has its number beside it.
        slot.text = cell;
        break;
    }
    // Set last, so a refused cell leaves the slot marked as not present.
    slot.present = true;
    return std::nullopt;
}

void withoutNegativeZero(json& value) {
    if (value.is_number_float()) {
        // Minus zero compares equal to zero, so this test finds both and writes plain zero over
        // either. Whole numbers are not looked at, since an integer has no minus zero.
        if (value.get<double>() == 0)
            value = 0.0;
    } else if (value.is_structured()) {
        for (auto& v : value)
            withoutNegativeZero(v);
    }
}

// Fills in whichever of validate and calculate the calculator lacks. validate comes first because
// the calculate built from a row function captures it. The functions hold copies of the specs, so
// they do not depend on `calc` staying where it is.
void completeFromRow(Calculator& calc) {
    if (!calc.validate) {
        calc.validate = [specs = calc.inputs](const json& input) { return checkInput(input, specs); };
    }
    // "-0" is no figure a window shows: every JSON output writes it as 0.
    if (calc.calculate) {
        calc.calculate = [inner = std::move(calc.calculate)](const json& input, CalcContext& ctx) -> CalcOutcome {
            CalcOutcome outcome = inner(input, ctx);
            if (auto* r = std::get_if<CalcResult>(&outcome))
                withoutNegativeZero(r->output);
            return outcome;
        };
        return;
    }
    if (!calc.calculateRow)
        return;
    calc.calculate = [specs = calc.inputs, outputs = calc.outputs, fn = calc.calculateRow,
                      validate = calc.validate](const json& input, CalcContext& ctx) -> CalcOutcome {
        // fillRow() reads values without judging them, so they are checked before the row is
        // filled.
        if (auto e = validate(input))
            return *e;
        Row row(specs.size());
        fillRow(input, specs, row);
        RowOut out(outputs.size());
        RowOutcome r = fn(row, ctx, out);
        // A usage error replaces the result altogether. A refusal is a result with an empty output
        // object, so whatever the function put into `out` is dropped.
        if (r.usage)
            return *r.usage;
        if (r.refusal)
            return CalcResult{json::object(), r.refusal};
        json result = toJson(out, outputs);
        withoutNegativeZero(result);
        return CalcResult{std::move(result), std::nullopt};
    };
}

// Inputs and outputs share one batch row, so an output whose first segment is also that of an
// input gets a new name: "rate" becomes "resultRate", and "tax.total" beside an input "tax.year"
// becomes "resultTax.total". The order of the outputs is kept.
std::vector<std::string> batchOutputColumns(const Calculator& calc) {
    auto head = [](const std::string& key) { return key.substr(0, key.find('.')); };
    std::vector<std::string> columns;
    for (const auto& o : calc.outputs) {
        bool taken = false;
        for (const auto& in : calc.inputs)
            taken = taken || in.key == o || head(in.key) == head(o);
        // The first letter goes through unsigned char because toupper() is undefined for negative
        // values. An empty name has no first letter and is passed on as it is.
        if (taken && !o.empty())
            columns.push_back("result" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(o[0])))) +
                              o.substr(1));
        else
            columns.push_back(o);
    }
    return columns;
}

Message silentRefusal(std::string why) {
    return Message{kProgramTitle, std::move(why), Message::Icon::None, {}};
}

// Makes a message fit for one line of output. One with neither title nor text gets a standard
// sentence, and one that lacks just the title gets the program's.
Message explained(Message m) {
    if (m.title.empty() && m.text.empty())
        return silentRefusal("Nothing was calculated: the window does nothing with these inputs.");
    if (m.title.empty())
        m.title = kProgramTitle;
    // One line: the window's line breaks become spaces.
    std::string line;
    for (char c : m.text) {
        if (c == '\n' || c == '\r') {
            // A run of line breaks becomes one space, and breaks at the start vanish: "a", two
            // breaks and "b" give "a b".
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    m.text = std::move(line);
    return m;
}

// The list is built on the first call and shared afterwards. Its order matters: applyTaxSettings()
// for a row reads the five values by position, so a change here must be made there too.
const std::vector<FieldSpec>& taxSettingsSpecs() {
    // The Setup panel's own limits, which the settings store also checks stored values by.
    static const std::vector<FieldSpec> specs = {
        *setupPanelSpec(SetupColumn::EmployeeUIF),
        *setupPanelSpec(SetupColumn::EmployerUIF),
        *setupPanelSpec(SetupColumn::UIFLimit),
        *setupPanelSpec(SetupColumn::SkillLevy),
        FieldSpec{.key = "travelInclusionRate",
                  .control = "optTAIncRate80",
                  .kind = FieldKind::Choice,
                  .choices = {"0.8", "0.2"}},
    };
    return specs;
}

// Each setting is its own fallback, so a key that is missing leaves the stored value as it was.
void applyTaxSettings(const json& input, Settings& settings) {
    settings.employeeUIF = number(input, "employeeUIF", settings.employeeUIF);
    settings.employerUIF = number(input, "employerUIF", settings.employerUIF);
    settings.uifLimit = number(input, "uifLimit", settings.uifLimit);
    settings.skillsLevy = number(input, "skillsLevy", settings.skillsLevy);
    settings.travelInclusionRate = number(input, "travelInclusionRate", settings.travelInclusionRate);
}

// `first` is the position of employeeUIF in the row; the other four must follow it directly, in
// the order of taxSettingsSpecs().
void applyTaxSettings(const Row& row, std::size_t first, Settings& settings) {
    settings.employeeUIF = row.number(first, settings.employeeUIF);
    settings.employerUIF = row.number(first + 1, settings.employerUIF);
    settings.uifLimit = row.number(first + 2, settings.uifLimit);
    settings.skillsLevy = row.number(first + 3, settings.skillsLevy);
    settings.travelInclusionRate = row.number(first + 4, settings.travelInclusionRate);
}

// A boolean counts as 1 or 0. A missing key, a null or a text gives the fallback and is not
// reported.
double number(const json& input, const std::string& key, double fallback) {
    const json* v = find(input, key);
    if (!v)
        return fallback;
    if (v->is_number())
        return v->get<double>();
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    return fallback;
}

std::string text(const json& input, const std::string& key, const std::string& fallback) {
    const json* v = find(input, key);
    if (!v || !v->is_string())
        return fallback;
    return v->get<std::string>();
}

void appendNumber(std::string& out, double v) {
    if (v == 0)
        v = 0; // no "-0"
    // Room for the fixed form of the smallest value below 1e16 (a subnormal is "0." and 323
    // zeros before its digits): a shorter buffer makes to_chars give up and hand back its end.
    char buf[400];
    // Three forms by size: 1500 is written through its integer, 0.25 in fixed form, and 1e16 or
    // more in the shortest form, which may have an exponent. Below 1e15 a whole number fits an
    // int64_t, so the cast loses nothing.
    std::to_chars_result r{};
    // Whole rand are the usual figure; their integer form is the same text and much quicker.
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(v));
    else if (std::fabs(v) < 1e16)
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars() writes no closing NUL, so the end comes from r.ptr.
    out.append(buf, r.ptr);
}

std::string formatNumber(double v) {
    std::string s;
    appendNumber(s, v);
    return s;
}

} // namespace gx::io
