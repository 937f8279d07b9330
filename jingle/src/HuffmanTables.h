// Huffman code tables of Layer III, as code words with their lengths.
#pragma once

#include <cstdint>

namespace corvane::jingle::tables {

struct HuffmanSource {
    int size;     // values per dimension; 0 for the tables that code nothing
    int linbits;  // escape bits that follow the value 15
    const uint16_t* codes;
    const uint8_t* lengths;
};

// Indexed by table_select.
extern const HuffmanSource kPairTables[32];
// Indexed by count1table_select: table A, table B.
extern const HuffmanSource kQuadTables[2];

}  // namespace corvane::jingle::tables
