/*
 * Holds the memo's lines without their line ends, which SetText strips and Text puts back as CR
 * LF.
 */
#include "UMemo.h"

void TMemo::Clear()
{
    FLines.clear();
    Changed();
}

void TMemo::Add(std::string line)
{
    FLines.push_back(std::move(line));
    Changed();
}

std::string TMemo::Text() const
{
    size_t size = 0;
    for (const std::string& line : FLines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : FLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A break at the very end adds no empty line, but one between breaks is kept: "a", CR LF, CR LF,
// "b" gives "a", "" and "b".
void TMemo::SetText(std::string_view text)
{
    FLines.clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            FLines.emplace_back(text.substr(start));
            break;
        }
        FLines.emplace_back(text.substr(start, end - start));
        // A CR as the last character has no partner to look at and ends the line alone.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    Changed();
}

void TMemo::SetVisible(bool on)
{
    if (on == FVisible)
        return;
    FVisible = on;
    Changed();
}
