/*
 * Plays the host program against the resident driver in the emulated PC. install must succeed
 * first; a session start then stores the far entry that the driver returns in ES:DI, and drain or
 * fill calls that entry between the blocks that block() moves. The registers go in and come back
 * as a REGPACK, with the answers read from AX, BX and ES:DI.
 */
#include "imagepc/image_driver.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/protocol.h"

namespace image {

std::string default_com()
{
    const char *e = getenv("KAVIX_COM");
    return e ? e : KAVIX_BUILD_DIR "/KAVIX.COM";
}

std::string default_elf()
{
    const char *e = getenv("KAVIX_ELF");
    return e ? e : KAVIX_BUILD_DIR "/dos-obj/KAVIX/KAVIX.elf";
}

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

ImageDriver::ImageDriver(const std::string &com, const std::string &elf)
    : symbols_(elf), com_(read_file(com))
{
}

bool ImageDriver::install(const Install &how)
{
    // A new machine each time, so nothing of an earlier install survives. The far entries are not
    // cleared here: start a session before draining or filling.
    pc_.reset(new Pc(how.card));
    Pc::Outcome out =
        pc_->run_program(com_, PSP, how.tail, how.environment, "C:\\KAVIX.COM");
    kept_ = out.resident ? out.kept_paragraphs : 0;
    return out.resident;
}

REGPACK ImageDriver::call(uint8_t fn, uint16_t bx, uint16_t cx)
{
    REGPACK r = {};
    r.r_ax = (uint16_t)KAVIX_FN_AX(fn);
    r.r_bx = bx;
    r.r_cx = cx;
    r.r_ds = r.r_es = Pc::HOST_SEGMENT;
    // Interrupts enabled (200h), plus bit 1, which is fixed at one in x86 flags.
    r.r_flags = 0x0202;
    pc_->interrupt(KAVIX_HOST_VECTOR, r);
    return r;
}

uint16_t ImageDriver::identify(std::string *name)
{
    REGPACK r = call(KAVIX_FN_INITFUNC, 0, 0);
    uint32_t at = far_linear(make_far(r.r_es, r.r_di));
    name->clear();
    for (int k = 0; k < pc_->peekb(at); k++)
        *name += (char)pc_->peekb(at + 1 + k);
    return r.r_ax;
}

uint16_t ImageDriver::start_receive(uint16_t rate, int16_t mode, Source input)
{
    REGPACK r = call(KAVIX_FN_INITFORRX, rate, 0);
    get_pixel_ = make_far(r.r_es, r.r_di);
    // Set after function 1 has answered, so that sample 0 belongs to this session.
    pc_->set_input(input);
    call(KAVIX_FN_INITDEV, 0, (uint16_t)mode);
    return r.r_bx;
}

uint16_t ImageDriver::start_transmit(uint16_t rate)
{
    REGPACK r = call(KAVIX_FN_INITFORTX, rate, 0);
    put_pixel_ = make_far(r.r_es, r.r_di);
    // A value left over from an earlier transmission must not open this one.
    held_ = false;
    return r.r_bx;
}

void ImageDriver::stop()
{
    call(KAVIX_FN_SETTOIDLE, 0, 0);
}

bool ImageDriver::block()
{
    return pc_->card_block();
}

std::vector<uint8_t> ImageDriver::drain()
{
    std::vector<uint8_t> values;
    for (;;) {
        REGPACK r = {};
        r.r_ds = r.r_es = Pc::HOST_SEGMENT;
        r.r_flags = 0x0202;
        pc_->far_call(get_pixel_, r);
        if ((r.r_ax >> 8) == KAVIX_FAR_REFUSED)
            return values;
        values.push_back((uint8_t)r.r_ax);
    }
}

int ImageDriver::fill(const std::function<uint8_t()> &next, int most)
{
    int taken = 0;
    while (taken < most) {
        // next() is asked for a new value only once the previous one was taken, so a full queue
        // loses nothing.
        if (!held_) {
            held_value_ = next();
            held_ = true;
        }
        REGPACK r = {};
        // AH goes in as 55h, neither of the answers 0 and 1, so a zero found there afterwards was
        // written by the entry.
        r.r_ax = (uint16_t)(0x5500 | held_value_);
        r.r_ds = r.r_es = Pc::HOST_SEGMENT;
        r.r_flags = 0x0202;
        pc_->far_call(put_pixel_, r);
        if ((r.r_ax >> 8) == KAVIX_FAR_REFUSED)
            return taken;
        held_ = false;
        taken++;
    }
    return taken;
}

}  // namespace image
