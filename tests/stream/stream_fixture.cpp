/*
 * Reading a stream to its end, and the split it must give.
 */
#include "stream_fixture.h"


std::vector<std::string> readPieces(LsStream *s, size_t size)
{
    std::vector<std::string> pieces;
    // Every byte starts as 0x55 and one spare sits past `size`, so a piece that lsGets leaves
    // without its NUL fails the check below.
    std::vector<char> buffer(size + 1, '\x55');
    size_t stored = 0;
    while (lsGets(buffer.data(), size, s, &stored) != nullptr) {
        EXPECT_EQ(buffer[stored], '\0') << "no NUL after " << stored << " bytes";
        pieces.emplace_back(buffer.data(), stored);
    }
    // The closing null return must report zero bytes stored.
    EXPECT_EQ(stored, 0u);
    return pieces;
}

std::vector<std::string> splitPieces(const std::string &delivered, size_t size)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : delivered) {
        piece += c;
        // A piece ends after an LF or at size - 1 bytes; with size 4, "abcdef\n" gives "abc",
        // "def", "\n".
        if (c == '\n' || piece.size() == size - 1) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}
