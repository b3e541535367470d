#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How a message shows the text of a value that did not convert: at most
// the first 200 bytes of it, cut at a character boundary and marked "..."
// when cut, with every byte that a terminal would act on or that is not
// UTF-8 written as an escape: \0, \t, \r, \n, \\, \xNN for other control
// bytes and for bytes that are not UTF-8, \u00NN for the C1 controls.
std::string ShownText(std::string_view text);

// Appends "quelt-convert: WHERE NUMBER: 'TEXT': REASON" and a line feed.
void AppendFailureMessage(std::string& messages, std::string_view where, std::size_t number, std::string_view text,
                          std::string_view reason);
