// The music, built into the program: the counterpart of the Windows
// resource. JINGLE_MUSIC_FILE names the file to embed.
#include "jingle/player/linux/EmbeddedMusic.h"

asm(".section .rodata\n"
    ".balign 16\n"
    ".globl jingle_music_begin\n"
    ".hidden jingle_music_begin\n"
    "jingle_music_begin:\n"
    ".incbin \"" JINGLE_MUSIC_FILE "\"\n"
    ".globl jingle_music_end\n"
    ".hidden jingle_music_end\n"
    "jingle_music_end:\n"
    ".previous\n");

extern "C" const uint8_t jingle_music_begin[];
extern "C" const uint8_t jingle_music_end[];

namespace corvane::jingle {

Bytes embeddedMusic() {
    return {jingle_music_begin, static_cast<size_t>(jingle_music_end - jingle_music_begin)};
}

}  // namespace corvane::jingle
