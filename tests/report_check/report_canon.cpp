/* h33reportcanon: the canonical form of a JSON report, so that two reports
 * that differ only in the order of the keys inside their objects compare
 * equal as texts:
 *
 *   h33reportcanon REPORT.json
 *
 * prints the report on standard output with the keys of every object in
 * byte order, no white space between tokens, one value of "lines" (and of
 * every other array of objects) a line, numbers exactly as the report
 * spells them (a changed number format is a change) and strings with only
 * '"', '\' and control characters escaped.  Exit status 0; 1 when the text
 * is not JSON (strict UTF-8 included) or keys repeat in an object; 2 for
 * bad usage or a file that cannot be read. */
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

/* A parsed value: a scalar keeps its JSON text; an object its members in
 * the report's order, an array its items. */
struct node {
    enum kind_t { scalar, object, array } kind = scalar;
    std::string text;
    std::vector<std::pair<std::string, std::unique_ptr<node>>> members;
    std::vector<std::unique_ptr<node>> items;
};

std::string quoted_text(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

/* Builds the tree of nodes from nlohmann's SAX events. */
struct tree_builder : nlohmann::json_sax<nlohmann::json> {
    std::unique_ptr<node> root;
    std::vector<node *> open;
    std::string pending_key;
    bool repeated_key = false;

    void add(std::unique_ptr<node> value)
    {
        node *raw = value.get();
        if (open.empty()) {
            root = std::move(value);
        } else if (open.back()->kind == node::object) {
            for (const auto &member : open.back()->members)
                if (member.first == pending_key)
                    repeated_key = true;
            open.back()->members.emplace_back(pending_key, std::move(value));
        } else {
            open.back()->items.push_back(std::move(value));
        }
        if (raw->kind != node::scalar)
            open.push_back(raw);
    }
    bool add_scalar(const std::string &text)
    {
        auto value = std::make_unique<node>();
        value->text = text;
        add(std::move(value));
        return true;
    }
    bool null() override { return add_scalar("null"); }
    bool boolean(bool val) override { return add_scalar(val ? "true" : "false"); }
    bool number_integer(number_integer_t val) override { return add_scalar(std::to_string(val)); }
    bool number_unsigned(number_unsigned_t val) override { return add_scalar(std::to_string(val)); }
    bool number_float(number_float_t, const string_t &s) override { return add_scalar(s); }
    bool string(string_t &val) override { return add_scalar(quoted_text(val)); }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override
    {
        auto value = std::make_unique<node>();
        value->kind = node::object;
        add(std::move(value));
        return true;
    }
    bool key(string_t &val) override
    {
        pending_key = val;
        return true;
    }
    bool end_object() override
    {
        open.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        auto value = std::make_unique<node>();
        value->kind = node::array;
        add(std::move(value));
        return true;
    }
    bool end_array() override
    {
        open.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &ex) override
    {
        std::cerr << "h33reportcanon: not JSON at byte " << position << ": " << ex.what() << "\n";
        return false;
    }
};

/* The integer texts of nlohmann's SAX are its own spelling of the number;
 * a report's integers are plain digits, which spell the same. */
void write(std::ostream &out, const node &value)
{
    if (value.kind == node::scalar) {
        out << value.text;
        return;
    }
    if (value.kind == node::object) {
        std::vector<const std::pair<std::string, std::unique_ptr<node>> *> sorted;
        for (const auto &member : value.members)
            sorted.push_back(&member);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto *a, const auto *b) { return a->first < b->first; });
        out << "{";
        for (size_t i = 0; i < sorted.size(); i++) {
            out << (i ? "," : "") << quoted_text(sorted[i]->first) << ":";
            write(out, *sorted[i]->second);
        }
        out << "}";
        return;
    }
    out << "[";
    for (size_t i = 0; i < value.items.size(); i++) {
        if (i)
            out << ",";
        if (value.items[i]->kind == node::object)
            out << "\n";
        write(out, *value.items[i]);
    }
    out << "]";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: h33reportcanon REPORT.json\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "h33reportcanon: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::ostringstream all;
    all << in.rdbuf();
    tree_builder builder;
    if (!nlohmann::json::sax_parse(all.str(), &builder) || !builder.root)
        return 1;
    if (builder.repeated_key) {
        std::cerr << "h33reportcanon: a key repeats in an object of " << argv[1] << "\n";
        return 1;
    }
    write(std::cout, *builder.root);
    std::cout << "\n";
    return 0;
}
