// The host's side of the real DOS image running in the emulated PC: install
// it from a command line, then run receive and transmit sessions through its
// software interrupt and far entries, one card block at a time.
#ifndef KAVIX_IMAGEPC_IMAGE_DRIVER_H
#define KAVIX_IMAGEPC_IMAGE_DRIVER_H

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagepc/elf_symbols.h"
#include "imagepc/pc.h"

namespace image {

// Where the build put the linked image; KAVIX_COM and KAVIX_ELF in the
// environment override these.
std::string default_com();
std::string default_elf();

std::vector<uint8_t> read_file(const std::string &path);

// Audio at the card's input, sample k counted from the session's start.
typedef std::function<int16_t(uint64_t k)> Source;

struct Install {
    CardSettings card;
    std::string tail;  // command tail, e.g. " -K3F8 -A"
    std::vector<std::string> environment;
};

class ImageDriver {
public:
    enum : uint16_t { PSP = 0x0800 };

    ImageDriver(const std::string &com, const std::string &elf);

    // A fresh PC with this card runs the program; true when it stayed
    // resident.
    bool install(const Install &how);
    // The paragraphs that DOS 31h kept, from the PSP on (0 before install).
    uint16_t kept_paragraphs() const { return kept_; }

    // Function 0, the install check: AX as it answers, and the driver's
    // name, the length-prefixed string at ES:DI.
    uint16_t identify(std::string *name);

    // Function 1 with the rate in BX (the answer comes back), the receive
    // input from now on, then function 3 with the mode in CX.
    uint16_t start_receive(uint16_t rate, int16_t mode, Source input);
    // Function 2; the block hook starts with the next block.
    uint16_t start_transmit(uint16_t rate);
    // Function 4.
    void stop();

    // One block of the running transfer and its interrupt.
    bool block();
    // GET_PIXEL until the queue is empty: the values, in order.
    std::vector<uint8_t> drain();
    // PUT_PIXEL with next() until the driver refuses a value (queue full);
    // the refused value is offered again by the next fill; or until it took
    // `most`.  Returns how many it took.
    int fill(const std::function<uint8_t()> &next, int most = 1 << 30);
    // Everything the card played so far (8-bit samples as 0..255).
    const std::vector<int16_t> &played() const { return pc_->played(); }

    Pc &pc() { return *pc_; }
    const Symbols &symbols() const { return symbols_; }
    const std::vector<std::string> &complaints() const
    {
        return pc_->complaints();
    }

    // Any function of the software interrupt: AH = fn, BX and CX given,
    // the other registers zero but DS = ES = the host's segment.
    REGPACK call(uint8_t fn, uint16_t bx = 0, uint16_t cx = 0);

private:
    Symbols symbols_;
    std::vector<uint8_t> com_;
    std::unique_ptr<Pc> pc_;  // made by install, for its card
    farptr get_pixel_ = {0, 0}, put_pixel_ = {0, 0};
    uint16_t kept_ = 0;
    bool held_ = false;  // a value that PUT_PIXEL refused, offered again
    uint8_t held_value_ = 0;
};

}  // namespace image

#endif
