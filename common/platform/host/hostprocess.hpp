// Running a host program as a child of this one: no shell, no PATH search, one
// argument at most, waited for until it ends.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// What the caller does around the child: lend it the keyboard and screen, and take
// them back. Called in this order, takeBack() also when the child could not start.
class ChildHandover {
public:
    virtual void handOver() = 0;
    virtual void started() = 0;
    virtual void takeBack() = 0;

protected:
    ~ChildHandover() = default;
};

// Runs `program` (a host path; see pathInCurrentFolder for a bare name) with
// `argument` as its one argument, or none when `argument` is null, and waits for it to
// end. While it runs, the keyboard's interrupts are the child's; a request to end
// this program is passed on to it and acted on once it has ended. Gives 0 when it was
// started and has ended (whatever its exit code), else the DOS number of why not.
int runChild(const std::string& program, const std::string* argument, ChildHandover& handover);

// An entry of the current folder spelled as a path into it ("./name"): a program so
// named is taken from there, never looked for along a search path, and a file so named
// is never taken for an option.
std::string pathInCurrentFolder(std::string_view hostName);

}  // namespace platform::host
