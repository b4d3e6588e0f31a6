/*
 * ASSIGN KEYBOARD and ASSIGN DISPLAY. The handler opens files by name, and
 * standard input and output have none it could use (a /proc name needs
 * /proc, and cannot open a socket; opening standard output's file by name
 * would empty it). So each device is handed to the handler as a named pipe
 * of the bridge's own, in a directory only this user can enter, whose name
 * is gone once the handler holds it; the bridge moves the bytes between it
 * and the descriptor itself:
 *  - KEYBOARD: before each READ, the bridge feeds the pipe from standard
 *    input until the handler has a whole line (or a record's worth) to
 *    read, or the input has ended;
 *  - DISPLAY: after each WRITE, what the handler wrote goes on to the C
 *    library's stdout, in order with the program's DISPLAY statements.
 */
#ifndef RTQ_BRIDGE_DEVICES_H
#define RTQ_BRIDGE_DEVICES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/advance.h"

namespace rtqbridge {

/* A named pipe in a private directory: the name the handler opens, and the
 * bridge's end. */
class DevicePipe {
public:
    /* Made with the bridge's end opened for writing (the handler reads) or
     * for reading; null when it cannot be made. */
    static std::unique_ptr<DevicePipe> make(bool bridgeWrites);
    ~DevicePipe();
    DevicePipe(const DevicePipe &) = delete;
    DevicePipe &operator=(const DevicePipe &) = delete;
    const std::string &name() const { return name_; }
    int end() const { return end_; }
    std::size_t capacity() const { return capacity_; }
    /* The handler has its own end: the name goes, and so does the spare end
     * that let both opens through without waiting. */
    void handedOver();
    void closeEnd();

private:
    DevicePipe() = default;
    std::string dir_, name_;
    int end_ = -1, spare_ = -1;
    std::size_t capacity_ = 0;
};

class Keyboard {
public:
    explicit Keyboard(std::unique_ptr<DevicePipe> pipe) : pipe_(std::move(pipe)) {}
    const std::string &name() const { return pipe_->name(); }
    void handedOver() { pipe_->handedOver(); }
    /* Before a READ of a record of up to max bytes. */
    void feed(uint32_t max);

private:
    bool enoughUnread(uint32_t max);
    std::unique_ptr<DevicePipe> pipe_;
    std::string unread_;   // what the pipe holds that the handler has not read
    bool ended_ = false;
    bool fedBefore_ = false;
};

class Display {
public:
    explicit Display(std::unique_ptr<DevicePipe> pipe) : pipe_(std::move(pipe)) {}
    const std::string &name() const { return pipe_->name(); }
    void handedOver() { pipe_->handedOver(); }
    /* Whether a record that keeps kept bytes, with its line ends, fits
     * through the pipe in one pass. */
    bool fits(std::size_t kept, const Owed &owed, const Phrase &phrase) const;
    /* What the handler wrote, on to stdout; false when stdout did not take
     * all of it. */
    bool relay();
    /* After a record written BEFORE: its line ended on the screen at once. */
    bool endLineAhead(const Owed &owed);

private:
    std::unique_ptr<DevicePipe> pipe_;
    std::string lineEndSent_;  // sent ahead of the handler, dropped when it comes
};

}  // namespace rtqbridge

#endif
