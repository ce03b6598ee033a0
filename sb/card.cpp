// The card's one state object, laid out by the compiler: neither build runs
// constructors before the driver starts.
#include "sb/card.h"

// Aligned as its type, no more: left alone, the compiler aligns an object of
// 32 bytes or more to 32 bytes, and the image pays the padding.
alignas(sb_card) sb_card card = {
    0,       // sbversion
    0,       // resetport
    0,       // readport
    0,       // writeport
    0,       // pollport
    0,       // ack8port
    0,       // ack16port
    0,       // mixer_addrport
    0,       // mixer_dataport
    0,       // dsp_lost
    0,       // support16bit
    0,       // can_receive
    0,       // can_transmit
    0,       // highspeed
    0,       // use16bit
    0,       // sb_ready
    0,       // irq_intvector
    0,       // pic_maskport
    0,       // irq_stopmask
    0,       // irq_startmask
    {0, 0},  // irq_oldvector
    0,       // blocklength
    0,       // bufferlength
    0,       // buffers_ready
    0,       // hookstate
    // dma, blockptr, block, cyclistlength, buffer_addr, buffer_page,
    // buffer_ofs, status, curblock, handler
    {0, {}, {}, 0, 0, 0, 0, STATUS_STOPPED, 0, 0},  // ch8
    {0, {}, {}, 0, 0, 0, 0, STATUS_STOPPED, 0, 0},  // ch16
};
