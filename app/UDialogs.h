#pragma once
// File dialogs and message boxes behind one seam, so that tests answer them
// instead of a person and never block.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// One filter of a file dialog: its description as shown and its patterns.
struct TFileFilter {
    QString Description;
    QStringList Patterns;
};

// "Description|patterns|Description|patterns..." with patterns split at ';'.
QList<TFileFilter> ParseFilter(const QString& filter);
// Whether a file name matches one of the patterns, letter case ignored.
bool MatchesPatterns(const QString& fileName, const QStringList& patterns);

struct TFileChoice {
    QString FileName;  // full path
    int FilterIndex = 1; // 1-based, as the dialog reports it
};

struct TFileRequest {
    QString Filter;      // "Description|patterns|..." as the program gives it
    // Filters offered after those of Filter and numbered on from them, so
    // that the indexes of Filter keep their meaning.
    QString MoreFilters;
    int FilterIndex = 1; // the filter selected when the dialog opens
    QString InitialDir;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Empty when cancelled.
    virtual std::optional<TFileChoice> OpenFile(QWidget* parent, const TFileRequest& request) = 0;
    virtual std::optional<TFileChoice> SaveFile(QWidget* parent, const TFileRequest& request) = 0;
    // caption: the application's title.
    virtual void ShowError(const QString& caption, const QString& text) = 0;
};

// The real dialogs.
class TQtDialogs final : public IDialogs {
public:
    std::optional<TFileChoice> OpenFile(QWidget* parent, const TFileRequest& request) override;
    std::optional<TFileChoice> SaveFile(QWidget* parent, const TFileRequest& request) override;
    void ShowError(const QString& caption, const QString& text) override;
};
