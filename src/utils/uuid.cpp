#include "utils/uuid.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <cstdint>

namespace qb {

namespace {

// Ids are drawn by the thousand when a large file is read with fresh ids; a system call for each
// was a measurable part of the read. Each thread draws from a generator of its own (xoshiro256**,
// 256 bits of state), seeded once from the system: ids stay as unpredictable across runs and
// threads as before, and drawing one is a few instructions. The state is small, so that a thread
// made with a small stack still starts.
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
    static constexpr char kDigits[] = "0123456789abcdef";
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    int at = 0;
    const auto put = [&](std::uint64_t word, int nibbles) {
        for (int shift = (nibbles - 1) * 4; shift >= 0; shift -= 4) {
            out[at++] = QLatin1Char(kDigits[(word >> shift) & 0xF]);
        }
    };
    const auto dash = [&] {
        out[at++] = QLatin1Char('-');
    };
    put(high >> 32, 8);
    dash();
    put(high >> 16, 4);
    dash();
    put(high, 4);
    dash();
    put(low >> 48, 4);
    dash();
    put(low, 12);
    return text;
}

bool isCanonicalUuid(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace qb
