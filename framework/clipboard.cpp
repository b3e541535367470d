#include "framework/clipboard.h"

#include <new>

#include "framework/testing.h"

namespace {

bool g_allocationFails = false;

}  // namespace

void SetTextBlockAllocationFails(bool fails)
{
    g_allocationFails = fails;
}

std::optional<TextBlock> TextBlock::Allocate(std::size_t size)
{
    if (g_allocationFails) {
        return std::nullopt;
    }
    try {
        return TextBlock(std::vector<char>(size));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
