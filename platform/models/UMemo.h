#pragma once
// The model of a memo: lines of single-byte Windows-1251 text.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TMemo {
public:
    const std::vector<std::string>& Lines() const { return FLines; }
    size_t LineCount() const { return FLines.size(); }
    void Clear();
    void Add(std::string line);

    // The whole text: every line followed by CR LF.
    std::string Text() const;
    // Replaces the lines; CR LF, CR and LF end a line.
    void SetText(std::string_view text);

    bool Visible() const { return FVisible; }
    void SetVisible(bool on);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Called after a change; while the memo is hidden the view may wait for
    // it to be shown again.
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    std::vector<std::string> FLines;
    bool FVisible = true;
};
