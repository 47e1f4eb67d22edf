#include "utils/uuid.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <array>
#include <cstdint>

namespace qb {

namespace {

// Ids are drawn by the thousand when a large file is read with fresh ids; a system call for each
// was a measurable part of the read. Each thread draws from a generator of its own (xoshiro256**,
// 256 bits of state), seeded once from the system: ids stay unique across runs and threads, and
// drawing one is a few instructions. No id is a secret: one seen lets the next be worked out. The
// state is small, so that a thread made with a small stack still starts.
class IdGenerator
{
public:
    IdGenerator()
    {
        // An all-zero state would give only zeros; the system's random bytes give it with
        // probability 2^-256, and it is replaced all the same.
        do {
            QRandomGenerator::system()->fillRange(m_state.data(), m_state.size());
        } while ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0);
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::array<std::uint64_t, 4> m_state{};
};

} // namespace

QString newUuid()
{
    thread_local IdGenerator generator;
    std::uint64_t high = generator.next();
    std::uint64_t low = generator.next();
    // Version 4 (random) in the high word's nibble of bits 12 to 15, the variant 10 in the top two
    // bits of the low word, as RFC 4122 lays them out.
    high = (high & ~0xF000ull) | 0x4000ull;
    low = (low & ~(0xC0ull << 56)) | (0x80ull << 56);
    const auto byte = [low](int i) {
        return static_cast<uchar>(low >> (56 - 8 * i));
    };
    return QUuid(static_cast<uint>(high >> 32), static_cast<ushort>(high >> 16), static_cast<ushort>(high),
                 byte(0), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6), byte(7))
        .toString(QUuid::WithoutBraces);
}

bool isCanonicalUuid(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace qb
