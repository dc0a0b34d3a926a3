/*
 * Computes MD5 digests incrementally. md5_update buffers bytes in the context's pending block and
 * passes each complete 64-byte block to md5_transform, which mixes it into the four state words
 * over 64 steps. md5_final feeds the padding and the bit length through md5_update, so the last
 * blocks take the same path; it then writes the state words out little-endian and restarts the
 * context. The count of buffered bytes is never stored: it is always totalBytes mod 64, so
 * totalBytes and pending must change together.
 */
#include "Md5.h"

#include <cstring>

namespace
{
// The sine table of RFC 1321: entry i is floor(2^32 * |sin(i + 1)|), i in radians.
constexpr std::uint32_t sineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Left-rotation amounts of the four rounds, four per round (RFC 1321, 3.4).
constexpr unsigned rotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// bits must be 1 to 31, since shifting a 32-bit value by 32 is undefined; every entry of rotations
// lies between 4 and 23.
std::uint32_t rotateLeft(std::uint32_t value, unsigned bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// Puts the first byte lowest whatever the host's byte order: bytes 01 02 03 04 give 0x04030201.
std::uint32_t loadLittleEndian(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
           | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Writes the low countBytes bytes of value, lowest first. md5_final uses 8 for the bit length and
// 4 for each state word.
void storeLittleEndian(std::uint8_t* bytes, std::uint64_t value, int countBytes)
{
    for (int index = 0; index < countBytes; ++index)
    {
        bytes[index] = static_cast<std::uint8_t>(value >> (8 * index));
    }
}

// One step of a round: a becomes b + ((a + mix(b, c, d) + word + sine) <<< bits).
// The callers rotate the roles of a, b, c and d from step to step instead of
// moving the values.
template <class Mix>
inline void step(Mix mix, std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t word,
                 std::uint32_t sine, unsigned bits)
{
    a = b + rotateLeft(a + mix(b, c, d) + word + sine, bits);
}
} // namespace

void md5_init(Md5Context& context)
{
    // Initial words A to D of RFC 1321, 3.3 (01 23 45 67 ... read little-endian).
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    // Zeroing the total also empties the pending block, since its fill level is derived from
    // totalBytes.
    context.totalBytes = 0;
}

void md5_transform(std::uint32_t state[4], const std::uint8_t block[64])
{
    // The block is decoded once into words so that each round can index them in its own order.
    std::uint32_t words[16];
    for (int index = 0; index < 16; ++index)
    {
        words[index] = loadLittleEndian(block + 4 * index);
    }
    // The four auxiliary functions of RFC 1321, 3.4.
    const auto f = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); };
    const auto g = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) | (y & ~z); };
    const auto h = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };
    const auto i = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); };

    // Working copies: the state changes only at the end, where the block's result is added to the
    // words it started from.
    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];
    // Each round takes the sixteen words in its own order: k, 5k + 1, 3k + 5 and 7k (mod 16).
    for (unsigned k = 0; k < 16; k += 4)
    {
        // Each step updates the first word it is given: a, then d, c and b. After four steps the
        // roles are back where they started, so the loop body repeats unchanged.
        step(f, a, b, c, d, words[k], sineTable[k], rotations[0][0]);
        step(f, d, a, b, c, words[k + 1], sineTable[k + 1], rotations[0][1]);
        step(f, c, d, a, b, words[k + 2], sineTable[k + 2], rotations[0][2]);
        step(f, b, c, d, a, words[k + 3], sineTable[k + 3], rotations[0][3]);
    }
    for (unsigned k = 16; k < 32; k += 4)
    {
        // For k = 16 the indices are 81, 86, 91 and 96 mod 16, that is 1, 6, 11 and 0, which is 5j
        // + 1 for j = 16 to 19.
        step(g, a, b, c, d, words[(5 * k + 1) % 16], sineTable[k], rotations[1][0]);
        step(g, d, a, b, c, words[(5 * k + 6) % 16], sineTable[k + 1], rotations[1][1]);
        step(g, c, d, a, b, words[(5 * k + 11) % 16], sineTable[k + 2], rotations[1][2]);
        step(g, b, c, d, a, words[(5 * k + 16) % 16], sineTable[k + 3], rotations[1][3]);
    }
    for (unsigned k = 32; k < 48; k += 4)
    {
        // For k = 32 the indices are 101, 104, 107 and 110 mod 16, that is 5, 8, 11 and 14.
        step(h, a, b, c, d, words[(3 * k + 5) % 16], sineTable[k], rotations[2][0]);
        step(h, d, a, b, c, words[(3 * k + 8) % 16], sineTable[k + 1], rotations[2][1]);
        step(h, c, d, a, b, words[(3 * k + 11) % 16], sineTable[k + 2], rotations[2][2]);
        step(h, b, c, d, a, words[(3 * k + 14) % 16], sineTable[k + 3], rotations[2][3]);
    }
    for (unsigned k = 48; k < 64; k += 4)
    {
        // For k = 48 the indices are 336, 343, 350 and 357 mod 16, that is 0, 7, 14 and 5.
        step(i, a, b, c, d, words[(7 * k) % 16], sineTable[k], rotations[3][0]);
        step(i, d, a, b, c, words[(7 * k + 7) % 16], sineTable[k + 1], rotations[3][1]);
        step(i, c, d, a, b, words[(7 * k + 14) % 16], sineTable[k + 2], rotations[3][2]);
        step(i, b, c, d, a, words[(7 * k + 21) % 16], sineTable[k + 3], rotations[3][3]);
    }
    // Unsigned addition wraps modulo 2^32, which is the addition MD5 specifies.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void md5_update(Md5Context& context, const void* bytes, std::size_t countBytes)
{
    // The early return also keeps a null bytes pointer, allowed with a zero count, away from
    // memcpy.
    if (countBytes == 0)
    {
        return;
    }
    const auto* input = static_cast<const std::uint8_t*>(bytes);
    // Read before the total grows: a total of 70 means 6 bytes are waiting.
    std::size_t pendingBytes = static_cast<std::size_t>(context.totalBytes % 64);
    context.totalBytes += countBytes;

    if (pendingBytes > 0)
    {
        // With 6 pending and 100 new bytes, fill is 58, which completes the block. The 42 left
        // make no whole block and are kept, matching the new total 170 mod 64 = 42.
        const std::size_t fill = countBytes < 64 - pendingBytes ? countBytes : 64 - pendingBytes;
        std::memcpy(context.pending + pendingBytes, input, fill);
        pendingBytes += fill;
        input += fill;
        countBytes -= fill;
        // The block is still short, so all the input now sits in pending.
        if (pendingBytes < 64)
        {
            return;
        }
        md5_transform(context.state, context.pending);
    }
    // Whole blocks are hashed straight from the caller's buffer without copying.
    for (; countBytes >= 64; countBytes -= 64, input += 64)
    {
        md5_transform(context.state, input);
    }
    if (countBytes > 0)
    {
        // pending is empty here (completed above, or empty from the start), so the remainder goes
        // to its front.
        std::memcpy(context.pending, input, countBytes);
    }
}

Md5Digest md5_final(Md5Context& context)
{
    // Padding (RFC 1321, 3.1 and 3.2): one 0x80 byte, zeros up to 56 bytes of
    // the last block, then the message length in bits as 64 bits little-endian.
    const std::uint64_t messageBits = context.totalBytes * 8;
    const std::size_t pendingBytes = static_cast<std::size_t>(context.totalBytes % 64);
    // The first byte is 0x80 and the rest are zero-filled. Padding runs from 1 byte (55 pending)
    // to 64 bytes (56 pending), so 72 is enough.
    std::uint8_t padding[72] = {0x80};
    // With 10 pending, 46 bytes reach 56. With 60 pending, 60 bytes reach 120, that is one full
    // block plus 56.
    const std::size_t paddingBytes = pendingBytes < 56 ? 56 - pendingBytes : 120 - pendingBytes;
    md5_update(context, padding, paddingBytes);
    std::uint8_t length[8];
    storeLittleEndian(length, messageBits, 8);
    // The 8 length bytes complete a block exactly, so nothing is left pending and state holds the
    // final words.
    md5_update(context, length, 8);

    Md5Digest digest;
    for (int word = 0; word < 4; ++word)
    {
        storeLittleEndian(digest.data() + 4 * word, context.state[word], 4);
    }
    // The digest is copied out first; the reset makes the context ready for a new message.
    md5_init(context);
    return digest;
}
