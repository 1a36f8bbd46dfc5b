// The built quorlan run headless over a folder of maps with a key script: its exit
// code, the printer output and every screen it showed (one snapshot per key read and
// pause, in order, and the last one).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pudgen.hpp"
#include "support/run_binary.hpp"
#include "support/screen_rows.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

class QuorlanSession {
public:
    QuorlanSession() { writeFile(folder / "QUORLAN.CFG", "/bin/true\r\n"); }

    void editor(const std::string& path) { writeFile(folder / "QUORLAN.CFG", path + "\r\n"); }
    void map(const std::string& name, const std::string& description = "A map", int side = 32) {
        pudgen::MapSpec mapSpec;
        mapSpec.description = description;
        mapSpec.side = side;
        pudgen::writeMap(folder / name, mapSpec);
    }
    // An executable shell script, in the folder or (given a path) anywhere.
    std::filesystem::path script(const std::filesystem::path& where, const std::string& body) {
        const auto path = where.is_absolute() ? where : folder / where;
        writeFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    ChildResult run(const std::string& keys) {
        std::filesystem::remove_all(work / "snaps");
        std::filesystem::remove(work / "prn");
        writeFile(work / "keys", keys);
        const auto result = runBinary(QUORLAN_BIN, {}, folder.path(),
                                      {{"QUORLAN_DISPLAY", "headless"},
                                       {"QUORLAN_KEYS", (work / "keys").string()},
                                       {"QUORLAN_SNAPSHOTS", (work / "snaps").string()},
                                       {"QUORLAN_PRN", (work / "prn").string()}});
        screens_.clear();
        for (int n = 1;; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.txt", n);
            if (!std::filesystem::exists(work / "snaps" / name)) break;
            screens_.push_back(readFile(work / "snaps" / name));
        }
        return result;
    }

    // Snapshot n (1-based) as text, and its rows without trailing blanks.
    const std::string& screen(std::size_t n) const { return screens_.at(n - 1); }
    std::vector<std::string> rows(std::size_t n) const { return screenRows(screen(n)); }
    std::size_t screenCount() const { return screens_.size(); }
    std::string finalScreen() const { return readFile(work / "snaps" / "final.txt"); }
    // The raw 4000 bytes of snapshot n.
    std::string cells(std::size_t n) const {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.scr", static_cast<int>(n));
        return readFile(work / "snaps" / name);
    }
    // The first snapshot from `from` on that shows `text`; 0 when none does.
    std::size_t firstShowing(const std::string& text, std::size_t from = 1) const {
        for (std::size_t n = from; n <= screens_.size(); ++n)
            if (screens_[n - 1].find(text) != std::string::npos) return n;
        return 0;
    }
    std::string printed() const { return readFile(work / "prn"); }
    std::string file(const std::string& name) const { return readFile(folder / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

    TempDir folder;
    TempDir work;

private:
    std::vector<std::string> screens_;
};

// Row `row` (1-based) of a main screen's list, for the entry on it: its name column.
inline std::string listName(const std::vector<std::string>& rows, int row) {
    const std::string& line = rows.at(static_cast<std::size_t>(row - 1));
    // "│" is three bytes in UTF-8; the name takes the 13 columns after it.
    return line.substr(3, 13);
}
// The two marks (columns 77 and 78, "D" and "I") of a list row whose text is ASCII.
inline std::string listMarks(const std::vector<std::string>& rows, int row) {
    std::string line = rows.at(static_cast<std::size_t>(row - 1));
    line.resize(90, ' ');
    return line.substr(3 + 75, 2);
}

}  // namespace testing_support
