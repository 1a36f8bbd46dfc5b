// DOS environment services: the first command-line argument, the current date and
// the current directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dosenv.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

namespace {

class SourceDateEpoch {
public:
    explicit SourceDateEpoch(const char* value) {
        if (const char* old = std::getenv("SOURCE_DATE_EPOCH")) previous_ = old;
        ::setenv("SOURCE_DATE_EPOCH", value, 1);
    }
    ~SourceDateEpoch() {
        if (previous_) {
            ::setenv("SOURCE_DATE_EPOCH", previous_->c_str(), 1);
        } else {
            ::unsetenv("SOURCE_DATE_EPOCH");
        }
    }
    SourceDateEpoch(const SourceDateEpoch&) = delete;
    SourceDateEpoch& operator=(const SourceDateEpoch&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace

namespace platform {
void PrintTo(const DosDate& d, std::ostream* os) {
    *os << d.year << "-" << d.month << "-" << d.day << " weekday " << d.dayOfWeek;
}
}  // namespace platform

TEST(DosEnvironment, FirstArgumentIsTheFirstRunAboveTheBlank) {
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"brindex"}, ""},
        {{"brindex", "/f"}, "/f"},
        {{"brindex", "/F", "x"}, "/F"},
        {{"brindex", "/f x"}, "/f"},  // one argument holding a blank
        {{"brindex", "   /f"}, "/f"},
        {{"brindex", "", "/f"}, "/f"},
        {{"brindex", "\t/f\t"}, "/f"},  // control characters are below the blank
        {{"brindex", " ", " "}, ""},
        {{"brindex", "caf\xc3\xa9"}, "caf\xc3\xa9"},
    };
    for (const auto& [argv, first] : cases) {
        platform::setCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(platform::firstArgument(), first) << (argv.size() > 1 ? argv[1] : "(none)");
    }
    platform::setCommandLine(0, nullptr);
}

TEST(DosEnvironment, CurrentDateComesFromSourceDateEpochInUtc) {
    const std::vector<std::pair<const char*, platform::DosDate>> cases = {
        {"851126400", {1996, 12, 21, 6}},
        {"851212799", {1996, 12, 21, 6}},  // the last second of that day in UTC
        {"0", {1970, 1, 1, 4}},
        {"253402300799", {9999, 12, 31, 5}},  // the last second of a four-digit year
        {"951782400", {2000, 2, 29, 2}},
    };
    for (const auto& [epoch, date] : cases) {
        SourceDateEpoch fixed(epoch);
        EXPECT_EQ(platform::currentDate(), date) << epoch;
    }
}

TEST(DosEnvironment, CurrentDateIsLocalWithoutAUsableSourceDateEpoch) {
    SourceDateEpoch broken("yesterday");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const platform::DosDate date = platform::currentDate();
    // Unless midnight passes between the two readings.
    EXPECT_EQ(date, (platform::DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday}));
}

TEST(DosEnvironment, SourceDateEpochOutOfRangeOrMalformedIsAProblem) {
    for (const char* good : {"", "0", "851126400", "253402300799"}) {
        SourceDateEpoch value(good);
        EXPECT_EQ(platform::sourceDateEpochProblem(), "") << good;
    }
    for (const char* bad : {"253402300800", "-1", "+851126400", " 851126400", "851126400s", "1e9",
                            "yesterday", "99999999999999999999", "67767976233316800"}) {
        SourceDateEpoch value(bad);
        const std::string problem = platform::sourceDateEpochProblem();
        EXPECT_NE(problem.find("SOURCE_DATE_EPOCH must be a count of seconds"), std::string::npos) << bad;
        EXPECT_NE(problem.find(std::string("'") + bad + "'"), std::string::npos) << problem;
    }
}

TEST(DosEnvironment, CurrentDirectoryIsShownInCodePage437) {
    TempDir folder;
    const auto accented = folder.path() / "Cartes \xc3\xa9t\xc3\xa9";
    const auto foreign = folder.path() / "\xe4\xb8\xad";
    std::filesystem::create_directories(accented);
    std::filesystem::create_directories(foreign);
    {
        CurrentDirectory in(accented);
        const std::string path = platform::currentDirectory();
        EXPECT_EQ(path.substr(path.size() - 10), "Cartes \x82t\x82");
    }
    CurrentDirectory in(foreign);
    const std::string path = platform::currentDirectory();
    EXPECT_EQ(path.substr(path.size() - 2), "/?");
}

TEST(DosEnvironment, CurrentDirectoryIsTheHostPathCutAt255) {
    TempDir folder;
    {
        CurrentDirectory in(folder.path());
        EXPECT_EQ(platform::currentDirectory(), std::filesystem::current_path().string());
    }
    std::filesystem::path deep = folder.path();
    while (deep.string().size() <= 300) deep /= std::string(40, 'd');
    std::filesystem::create_directories(deep);
    CurrentDirectory in(deep);
    const std::string full = std::filesystem::current_path().string();
    EXPECT_EQ(platform::currentDirectory(), full.substr(0, 255));
}
