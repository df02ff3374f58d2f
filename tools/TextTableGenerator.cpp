// Turns the text-table data files (resources/*.tsv) into a C++ source of the model library, so
// the texts are part of the program without any resource initialisation.
//
//   TextTableGenerator OUTPUT.cpp NAME TABLE.tsv [NAME TABLE.tsv ...]
//
// Each data line is "row<TAB>English<TAB>Azerbaijani<TAB>Russian<TAB>Turkish" with the rows in
// ascending order; lines starting with '#' and empty lines are skipped. A malformed line stops
// the build with the file and line named, so a broken table never reaches the program.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kLanguageCount = 4;

struct TRow {
    long number;
    std::vector<std::string> texts;
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

long RowNumber(const std::string& field)
{
    if (field.empty() || field.size() > 6 || field.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("the row number is not a decimal number");
    return std::stol(field);
}

void CheckText(const std::string& text)
{
    if (text.empty())
        throw std::runtime_error("a row that exists needs a text in every language");
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            throw std::runtime_error("a text holds a control character");
}

std::vector<TRow> ReadTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<TRow> rows;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        try {
            auto fields = SplitTabs(line);
            if (fields.size() != kLanguageCount + 1)
                throw std::runtime_error("expected a row number and four texts separated by TAB");
            TRow row{RowNumber(fields[0]), {fields.begin() + 1, fields.end()}};
            if (!rows.empty() && row.number <= rows.back().number)
                throw std::runtime_error("rows must be in ascending order without repeats");
            for (const auto& text : row.texts)
                CheckText(text);
            rows.push_back(std::move(row));
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return rows;
}

std::string Literal(const std::string& text)
{
    std::string out = "u\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A dense table indexed by row: rows the file leaves out stay empty (all null), and the array
// bound in the header makes a row beyond the table's size a compile error.
void WriteTable(std::ostream& out, const std::string& name, const std::vector<TRow>& rows)
{
    out << "\nconst decltype(" << name << ") " << name << " = {{\n";
    long next = 0;
    for (const auto& row : rows) {
        for (; next < row.number; ++next)
            out << "    {}, // " << next << "\n";
        out << "    {{";
        for (int i = 0; i < kLanguageCount; ++i)
            out << (i ? ", " : "") << Literal(row.texts[i]);
        out << "}}, // " << row.number << "\n";
        next = row.number + 1;
    }
    out << "}};\n";
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4 || argc % 2 != 0) {
        std::cerr << "usage: TextTableGenerator OUTPUT.cpp NAME TABLE.tsv [NAME TABLE.tsv ...]\n";
        return 2;
    }
    try {
        std::ostringstream out;
        out << "// Generated from the text-table data files in resources/; edit those instead.\n"
               "#include \"model/TextTableData.h\"\n";
        for (int i = 2; i < argc; i += 2)
            WriteTable(out, argv[i], ReadTable(argv[i + 1]));
        const std::string output = argv[1];
        std::ofstream file(output + ".tmp", std::ios::binary);
        file << out.str();
        file.close();
        if (!file || std::rename((output + ".tmp").c_str(), output.c_str()) != 0)
            throw std::runtime_error("cannot write " + output);
    } catch (const std::exception& e) {
        std::cerr << "TextTableGenerator: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
