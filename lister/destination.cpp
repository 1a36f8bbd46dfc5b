#include "destination.hpp"

#include "platform/pc/console.hpp"

void Destination::openScreen() { screen_ = true; }

void Destination::openFile(std::string_view name) {
    screen_ = false;
    file_.assign(name);
    // The listing is made anew on every run, so it is not worth forcing to the disk.
    file_.setRemakeable(true);
    file_.rewrite();
}

void Destination::openStandardOutput() {
    screen_ = false;
    file_.assignDescriptor(1);
    file_.rewrite();
}

void Destination::close() {
    if (!screen_) file_.close();
}

void Destination::write(std::string_view text) {
    if (screen_) {
        platform::console().write(text);
    } else {
        file_.write(text);
    }
}

void Destination::writeInt(long long value) {
    if (screen_) {
        platform::console().writeInt(value);
    } else {
        file_.writeInt(value);
    }
}

void Destination::writeLine(std::string_view text) {
    if (screen_) {
        platform::console().writeLine(text);
    } else {
        file_.writeLine(text);
    }
}
