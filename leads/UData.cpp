#include "UData.h"

#include "UErrors.h"
#include "UFileIO.h"
#include "UNumText.h"
#include "UStrings.h"
#include "UText.h"

#include <cstring>
#include <string>

std::unique_ptr<TData> Data;

namespace {

constexpr size_t LeadCount = 6;
constexpr int32_t NumberColWidth = 30;
constexpr int32_t LeadColWidth = 120;
constexpr const char* Headers[LeadCount + 1] = {"NN", "I", "II", "III", "aVR", "aVL", "aVF"};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Splits text into lines ending at CR, LF or CR LF; an ending at the very
// end does not begin another line.
class TLineReader {
public:
    explicit TLineReader(std::string_view text) : FText(text) {}

    bool Next(std::string_view& line)
    {
        if (FPos >= FText.size())
            return false;
        const size_t start = FPos;
        while (FPos < FText.size() && !IsLineEnd(FText[FPos]))
            ++FPos;
        line = FText.substr(start, FPos - start);
        if (FPos < FText.size()) {
            const bool cr = FText[FPos] == '\r';
            ++FPos;
            if (cr && FPos < FText.size() && FText[FPos] == '\n')
                ++FPos;
        }
        return true;
    }

private:
    std::string_view FText;
    size_t FPos = 0;
};

// The first piece is cut from the line as it stands, so a leading tab or a
// line of blanks gives an empty piece; every later rest is trimmed, so runs
// of tabs and blanks between values count as one separator. Fields past the
// sixth have no column and are not read. Gives false, with the piece, at the
// first piece that does not convert.
bool ParseLine(std::string_view line, std::vector<double>& row, char separator, std::string_view& badPiece)
{
    std::string_view rest = line;
    size_t column = 0;
    while (!rest.empty() && column < LeadCount) {
        std::string_view piece;
        const size_t tab = rest.find('\t');
        if (tab != std::string_view::npos) {
            piece = Trim(rest.substr(0, tab));
            rest = Trim(rest.substr(tab + 1));
        } else {
            piece = Trim(rest);
            rest = {};
        }
        const std::optional<double> value = TextToFloat(piece, separator);
        if (!value) {
            badPiece = piece;
            return false;
        }
        row[column++] = *value;
    }
    return true;
}

// A bad piece as the error text quotes it: a long one is cut, lest a file
// with one huge field fill the screen with it.
std::string QuotedPiece(std::string_view piece)
{
    constexpr size_t MaxQuoted = 60; // single-byte text: characters
    if (piece.size() <= MaxQuoted)
        return Cp1251ToUtf8(piece);
    return Cp1251ToUtf8(piece.substr(0, MaxQuoted)) + Msg::QuoteCut;
}

} // namespace

TData::TData() { Clear(); }

void TData::Clear() { Values.clear(); }

void TData::LoadFromFile(const std::string& fileName)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(fileName, MaxLeadTextBytes);
    LoadFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TData::LoadFromText(std::string_view bytes)
{
    // A zero byte ends the text.
    if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);

    // Each row costs about a hundred bytes here and as much in the grid, so
    // a text of line ends alone must not become a table of that many rows.
    size_t lines = 0;
    TLineReader counter(bytes);
    for (std::string_view line; counter.Next(line);)
        if (++lines > MaxLeadRows)
            RaiseError(FormatText(Msg::TooManyLeadRows, {std::to_string(MaxLeadRows)}));

    Values.clear();
    Values.reserve(lines);
    const char separator = DecimalSeparator();
    TLineReader reader(bytes);
    std::string_view line;
    while (reader.Next(line)) {
        std::vector<double>& row = Values.emplace_back(LeadCount, 0.0);
        std::string_view badPiece;
        if (!ParseLine(line, row, separator, badPiece)) {
            // The table keeps one row for every line of the text.
            while (reader.Next(line))
                Values.emplace_back(LeadCount, 0.0);
            RaiseError(FormatText(Msg::InvalidFloat, {QuotedPiece(badPiece)}));
        }
    }
}

void TData::ShowInGrid(TStringGrid& grid) const
{
    if (Values.empty()) {
        grid.SetRowCount(2);
        grid.SetRowHeight(1, -1);
    } else {
        grid.SetRowCount(int32_t(Values.size() + 1));
        grid.SetRowHeight(1, grid.RowHeight(0));
    }
    grid.SetColCount(int32_t(LeadCount + 1));
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);

    grid.SetColWidth(0, NumberColWidth);
    for (int32_t col = 1; col <= int32_t(LeadCount); ++col)
        grid.SetColWidth(col, LeadColWidth);
    for (int32_t col = 0; col <= int32_t(LeadCount); ++col)
        grid.SetCell(col, 0, Headers[col]);

    for (int32_t row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(0, row, std::to_string(row));
    for (size_t i = 0; i < Values.size(); ++i)
        for (size_t j = 0; j < LeadCount; ++j)
            grid.SetCellValue(int32_t(j + 1), int32_t(i + 1), Values[i][j]);
}

double TData::MaxValue() const
{
    double m = -1e50;
    for (const std::vector<double>& row : Values)
        for (double v : row)
            if (v > m)
                m = v;
    return m;
}

double TData::MinValue() const
{
    double m = 1e50;
    for (const std::vector<double>& row : Values)
        for (double v : row)
            if (v < m)
                m = v;
    return m;
}

void UData_Initialize() { Data = std::make_unique<TData>(); }

void UData_Finalize() { Data.reset(); }
