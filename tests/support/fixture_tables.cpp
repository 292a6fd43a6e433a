#include "tests/support/fixture_tables.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/basic_number.h"
#include "console/mbf.h"
#include "tests/support/temp_directory.h"

namespace fixtures {

namespace {

std::string numberItem(float v) {
    return console::numberText(v);
}

// Items comma-separated, a few to a line, CR LF line ends and a final end-of-file byte.
std::string sequentialFile(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += items[i];
        out += (i % 10 == 9 || i + 1 == items.size()) ? "\r\n" : ",";
    }
    out += '\x1a';
    return out;
}

void putMbf(std::string& out, float v) {
    const auto bytes = console::encodeMbf(v);
    if (!bytes) throw std::runtime_error("value not representable");
    for (auto b : *bytes)
        out += char(b);
}

void putInt16(std::string& out, int v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

std::string fixedText(const std::string& text, std::size_t width) {
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

std::string textRecords(const std::map<int, std::string>& records, std::size_t width) {
    int last = records.empty() ? 0 : records.rbegin()->first;
    std::string out;
    for (int r = 1; r <= last; ++r) {
        auto it = records.find(r);
        out += fixedText(it == records.end() ? "" : it->second, width);
    }
    return out;
}

void coefficientItems(const std::array<std::array<std::array<float, 3>, 7>, 11>& t,
                      std::vector<std::string>& items) {
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= 10; ++j)
            for (int c = 1; c <= 6; ++c)
                items.push_back(numberItem(t[j][c][k]));
}

}  // namespace

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void asOrdinaryUser(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t nobody = 65534;
    if (::setegid(nobody) != 0 || ::seteuid(nobody) != 0) throw std::runtime_error("seteuid");
    try {
        body();
    } catch (...) {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
        throw;
    }
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
}

std::vector<std::string> directoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string makeTempDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    removeWhenTheTestsEnd(pattern);
    return pattern;
}

void TableSet::write(const std::string& dir) const {
    const std::string d = dir + "/";
    std::vector<std::string> items;

    coefficientItems(sysTab, items);
    writeFile(d + "SYSTAB", sequentialFile(items));
    items.clear();
    coefficientItems(diaTab, items);
    writeFile(d + "DIATAB", sequentialFile(items));

    items.clear();
    for (int r = 1; r <= 112; ++r)
        for (int c = 1; c <= 5; ++c)
            items.push_back(std::to_string(m1[r][c]));
    writeFile(d + "M1", sequentialFile(items));

    items.clear();
    for (int r = 1; r <= 86; ++r)
        for (int c = 1; c <= 2; ++c)
            items.push_back(numberItem(owTab[r][c]));
    writeFile(d + "OWTAB", sequentialFile(items));

    items.clear();
    for (int a = 5; a <= 79; ++a)
        for (int g = 1; g <= 4; ++g)
            items.push_back(numberItem(ageTab[a][g]));
    writeFile(d + "AGETAB", sequentialFile(items));

    items.clear();
    for (int c = 1; c <= 54; ++c)
        items.push_back("\"" + causeTitle[c] + "\"");
    writeFile(d + "TITLES", sequentialFile(items));

    items.clear();
    for (int s = 1; s <= 2; ++s)
        for (int b = 1; b <= 2; ++b)
            for (int f = 1; f <= 38; ++f)
                items.push_back(numberItem(edt[f][b][s]));
    writeFile(d + "EDT", sequentialFile(items));

    std::string bytes;
    for (int f = 1; f <= 38; ++f)
        bytes += fixedText(factorName[f], 8);
    writeFile(d + "RRSKFCT", bytes);

    bytes.clear();
    for (int r = 1; r <= 112; ++r)
        for (int k = 1; k <= 7; ++k)
            putMbf(bytes, rm2[r][k]);
    writeFile(d + "RM2", bytes);

    bytes.clear();
    for (const auto& w : rwtTab)
        for (float v : w)
            putMbf(bytes, v);
    writeFile(d + "RWTTAB", bytes);

    bytes.clear();
    for (int r = 1; r <= 264; ++r)
        for (int j = 1; j <= 14; ++j)
            putInt16(bytes, topCause[r][j]);
    writeFile(d + "RTOP12", bytes);

    bytes.clear();
    for (int r = 1; r <= 264; ++r)
        for (int j = 1; j <= 14; ++j)
            putMbf(bytes, dyingChance[r][j]);
    writeFile(d + "RDTH", bytes);

    writeFile(d + "RPRTHED", textRecords(levelText, 20));
    writeFile(d + "RSMOHED", textRecords(smokingText, 20));
}

TableSet neutralTables() {
    TableSet t;
    for (int j = 1; j <= 10; ++j)
        for (int c = 1; c <= 6; ++c) {
            t.sysTab[j][c][1] = 1.0f;
            t.diaTab[j][c][1] = 1.0f;
        }
    for (int r = 1; r <= 112; ++r)
        for (int k = 1; k <= 7; ++k)
            t.rm2[r][k] = 1.0f;
    for (int r = 1; r <= 86; ++r)
        t.owTab[r][1] = t.owTab[r][2] = 1.0f;
    for (int a = 5; a <= 79; ++a)
        for (int g = 1; g <= 4; ++g)
            t.ageTab[a][g] = float(1000 + (a - 10) * 100);
    for (int c = 1; c <= 52; ++c)
        t.causeTitle[std::size_t(c)] = "TITLE " + std::to_string(c);
    t.causeTitle[53] = "ALL OTHER CAUSES";
    t.causeTitle[54] = "TOTAL";
    for (int f = 1; f <= 38; ++f) {
        t.factorName[std::size_t(f)] = "FACTOR" + std::to_string(f);
        for (int s = 1; s <= 2; ++s) {
            t.edt[f][1][s] = 10000;
            t.edt[f][2][s] = 0;
        }
        for (int v = 1; v <= 7; ++v) {
            t.levelText[7 * (f - 1) + v] = "F" + std::to_string(f) + " VALUE " + std::to_string(v);
        }
    }
    // The critical factors get bounds a real table would have.
    for (int s = 1; s <= 2; ++s) {
        t.edt[2][1][s] = 75;
        t.edt[2][2][s] = 10;
        t.edt[14][1][s] = 84;
        t.edt[14][2][s] = 58;
        t.edt[15][1][s] = 600;
        t.edt[15][2][s] = 50;
        t.edt[19][1][s] = 7;
        t.edt[19][2][s] = 1;
    }
    for (int r = 1; r <= 60; ++r) {
        t.smokingText[r] = "SMOKING " + std::to_string(r);
    }
    t.rwtTab.assign(60, {140.0f, 150.0f, 160.0f});
    for (int r = 1; r <= 264; ++r) {
        for (int j = 1; j <= 12; ++j) {
            t.topCause[r][j] = std::int16_t(j);
            t.dyingChance[r][j] = 100.0f;
        }
        t.topCause[r][13] = 13;
        t.topCause[r][14] = 14;
        t.dyingChance[r][13] = 1000.0f;
        t.dyingChance[r][14] = 2200.0f;
    }
    return t;
}

std::string hdataLine(const AnswerLine& r) {
    std::string line = "\"" + r.nameText1 + "\",\"" + r.nameText2 + "\",\"\",\"" + r.idText +
                       "\"," + std::to_string(r.sexCode) + "," + std::to_string(r.raceCode);
    for (int i = 1; i <= 44; ++i)
        line += "," + console::numberText(r.answer[std::size_t(i)]);
    line += ",\"\",\"\"\r\n";
    return line;
}

void writeHdata(const std::string& dir, const std::vector<AnswerLine>& records) {
    std::string bytes;
    for (const auto& r : records)
        bytes += hdataLine(r);
    bytes += '\x1a';
    writeFile(dir + "/HDATA", bytes);
}

void writePrintStyle(const std::string& dir, float c1, float c2, float c3, float copies) {
    std::string line;
    for (float v : {c1, c2, c3}) {
        line += console::freeForm(v);
        line.append(std::size_t(console::zonePadding(int(line.size()))), ' ');
    }
    line += console::freeForm(copies);
    writeFile(dir + "/PRINTSTY", line + "\r\n\x1a");
}

}  // namespace fixtures
