#pragma once

namespace qb {

// The side on which side panels open; stored by its index.
enum class InspectorSide
{
    left = 0,
    right = 1
};

} // namespace qb
