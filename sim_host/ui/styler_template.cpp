/* Reader of the styler template: one item per line,
 *     ID KIND [KEY=VALUE]...
 * with blank lines and "#" comments ignored (docs/dialog-template.md). */
#include "styler.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "file_identity.h"

namespace {

// Turns the template file into the list of items that a dialog runs on. styler_read_template takes
// one line at a time: split_words cuts it into words, parse_item builds an item from them, and
// apply_key handles each KEY=VALUE word. A line is checked against the items above it, so the
// order of lines matters. The helpers return false on a fault, the reader puts the line number
// before their problem text, and the first problem ends the reading. The table of kinds serves
// both the parsing and styler_kind_name.
struct kind_name {
    const char *name;
    styler_kind kind;
};

const kind_name KIND_NAMES[] = {
    {"real", STYLER_REAL},   {"toggle", STYLER_TOGGLE},       {"option", STYLER_OPTION},
    {"radio", STYLER_RADIO}, {"container", STYLER_CONTAINER}, {"label", STYLER_LABEL},
};

/* Splits a line into words: blank-separated, where a word may hold a
 * double-quoted part with \" and \\ escapes (key="two words").  False on
 * an unterminated quote or an unknown escape. */
bool split_words(const std::string &line, std::vector<std::string> &words, std::string &problem)
{
    size_t i = 0;
    while (i < line.size()) {
        // The file is read in binary mode, so a line ended by CR LF still has its CR here;
        // treating it as a blank drops it.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            i++;
            continue;
        }
        std::string word;
        bool quoted = false;
        for (; i < line.size(); i++) {
            char c = line[i];
            if (!quoted && (c == ' ' || c == '\t' || c == '\r'))
                break;
            // Quotes switch the mode and are not copied, so they may stand in the middle of a
            // word: label="two words" becomes the single word label=two words.
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (quoted && c == '\\') {
                if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
                    problem = "unknown escape in a quoted text";
                    return false;
                }
                // Steps over the backslash and copies the character after it as it is, so an
                // escaped quote does not end the quoted part: "a\"b" gives a"b.
                c = line[++i];
            }
            word += c;
        }
        if (quoted) {
            problem = "unterminated quoted text";
            return false;
        }
        words.push_back(word);
    }
    return true;
}

bool parse_real(const std::string &text, double &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0 && std::isfinite(value);
}

bool parse_integer(const std::string &text, int &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, 2147483648 parses without an error and only the range test refuses
    // it; where long has 32 bits, errno does. The lower limit is written as a subtraction because
    // 2147483648 does not fit a 32-bit long.
    if (*end != '\0' || errno != 0 || number < -2147483647L - 1 || number > 2147483647L)
        return false;
    value = (int)number;
    return true;
}

bool parse_switch(const std::string &text, bool &value)
{
    if (text != "0" && text != "1")
        return false;
    value = text == "1";
    return true;
}

bool kind_has_value(styler_kind kind)
{
    return kind == STYLER_REAL || kind == STYLER_TOGGLE || kind == STYLER_OPTION ||
           kind == STYLER_RADIO;
}

bool kind_has_entries(styler_kind kind)
{
    return kind == STYLER_OPTION || kind == STYLER_RADIO;
}

/* Applies one KEY=VALUE word to the item; false with a problem text. */
bool apply_key(styler_item &item, const std::string &word, std::vector<std::string> &seen,
               std::string &problem)
{
    // The first equals sign divides the word, so a value may hold more of them: label=a=b sets the
    // label to a=b. An empty key is refused here, an empty value is left to the branch of its key.
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) {
        problem = "expected KEY=VALUE, found \"" + word + "\"";
        return false;
    }
    std::string key = word.substr(0, equals);
    std::string text = word.substr(equals + 1);
    // entry is the one key that may repeat: each use adds an entry, and their order in the line
    // gives the indexes 0, 1, 2.
    if (key != "entry") {
        for (const std::string &k : seen) {
            if (k == key) {
                problem = "key \"" + key + "\" given twice";
                return false;
            }
        }
        seen.push_back(key);
    }
    bool valid = true;
    if (key == "label") {
        item.label = text;
    } else if (key == "sensitive") {
        valid = parse_switch(text, item.sensitive);
    } else if (key == "visible") {
        valid = parse_switch(text, item.visible);
    } else if (key == "in") {
        item.container = text;
    } else if (key == "entry" && kind_has_entries(item.kind)) {
        item.entries.push_back(text);
    } else if (key == "value" && item.kind == STYLER_REAL) {
        valid = parse_real(text, item.real_value);
    } else if (key == "min" && item.kind == STYLER_REAL) {
        valid = item.has_min = parse_real(text, item.min_value);
    } else if (key == "max" && item.kind == STYLER_REAL) {
        valid = item.has_max = parse_real(text, item.max_value);
    } else if (key == "value" && kind_has_value(item.kind)) {
        valid = parse_integer(text, item.integer_value);
    } else {
        problem = "key \"" + key + "\" does not apply to a " + styler_kind_name(item.kind);
        return false;
    }
    if (!valid)
        problem = "bad value \"" + text + "\" for \"" + key + "\"";
    return valid;
}

bool is_container(const std::vector<styler_item> &items, const std::string &id)
{
    for (const styler_item &item : items) {
        if (item.id == id)
            return item.kind == STYLER_CONTAINER;
    }
    return false;
}

/* Builds the item of one line's words; false with a problem text. */
bool parse_item(const std::vector<std::string> &words, const std::vector<styler_item> &items,
                styler_item &item, std::string &problem)
{
    if (words.size() < 2) {
        problem = "item \"" + words[0] + "\" has no kind";
        return false;
    }
    // styler_call receives the first of these as the id for the dialog's own handlers; an item
    // with that id would share them.
    if (words[0] == "UF_STYLER_DIALOG_INDEX" || words[0] == "UF_STYLER_NULL_OBJECT") {
        problem = "\"" + words[0] + "\" is reserved";
        return false;
    }
    for (const styler_item &other : items) {
        if (other.id == words[0]) {
            problem = "item \"" + words[0] + "\" defined twice";
            return false;
        }
    }
    bool known = false;
    for (const kind_name &k : KIND_NAMES) {
        if (words[1] == k.name) {
            item.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        problem = "unknown kind \"" + words[1] + "\"";
        return false;
    }
    item.id = words[0];
    item.real_value = 0.0;
    item.has_min = item.has_max = false;
    item.min_value = item.max_value = 0.0;
    item.integer_value = 0;
    item.sensitive = true;
    item.visible = true;
    std::vector<std::string> seen;
    // The kind has to be set before this loop, since apply_key decides by it which keys are
    // allowed and how a value is parsed.
    for (size_t i = 2; i < words.size(); i++) {
        if (!apply_key(item, words[i], seen, problem))
            return false;
    }
    // The list does not contain this item yet, so the key can name neither the item itself nor a
    // later one. That rules out cycles, which styler_item_reachable relies on to finish.
    if (!item.container.empty() && !is_container(items, item.container)) {
        problem = "\"" + item.container + "\" is not a container defined above";
        return false;
    }
    if (kind_has_entries(item.kind)) {
        if (item.entries.empty()) {
            problem = "item \"" + item.id + "\" has no entries";
            return false;
        }
        // Checked after all keys because the value may stand before the entries in the line. With
        // three entries, 0 to 2 pass and 3 fails; without a value the first entry is selected.
        if (item.integer_value < 0 || item.integer_value >= (int)item.entries.size()) {
            problem = "item \"" + item.id + "\" selects entry " +
                      std::to_string(item.integer_value) + " of " +
                      std::to_string(item.entries.size());
            return false;
        }
    }
    return true;
}

} // namespace

const char *styler_kind_name(styler_kind kind)
{
    for (const kind_name &k : KIND_NAMES) {
        if (k.kind == kind)
            return k.name;
    }
    return "item";
}

bool styler_read_template(const char *path, std::vector<styler_item> &items, std::string &problem)
{
    if (path_kind(path) != path_regular) {
        problem = "cannot read the template (not a file)";
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        problem = "cannot open the template";
        return false;
    }
    // The list keeps its old contents when the file cannot be opened; after a later failure it
    // holds the items read up to then.
    items.clear();
    std::string line;
    int number = 0;
    while (std::getline(stream, line)) {
        number++;
        /* Ids and texts are C texts for the plug-ins: an item whose id held
         * a NUL byte could never be named. */
        if (line.find('\0') != std::string::npos) {
            problem = "line " + std::to_string(number) + ": a NUL byte";
            return false;
        }
        std::vector<std::string> words;
        std::string reason;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // A fresh item for each line: parse_item sets the plain fields but relies on the label,
        // container and entries starting empty.
        styler_item item;
        if (!split_words(line, words, reason) || !parse_item(words, items, item, reason)) {
            problem = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        items.push_back(item);
    }
    // getline ends the loop both at the end of the file and on a read error; this test tells them
    // apart, so a partly read template is not accepted.
    if (stream.bad()) {
        problem = "read error after line " + std::to_string(number);
        return false;
    }
    if (items.empty()) {
        problem = "the template defines no items";
        return false;
    }
    return true;
}
