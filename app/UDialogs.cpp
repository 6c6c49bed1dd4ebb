/*
 * Turns a filter string into pairs of description and patterns, runs Qt's file dialog over them
 * and returns the chosen path with a 1-based filter index. Opening and saving share one routine
 * and differ in the accept mode and file mode. The file list passes through a proxy that asks
 * MatchesPatterns about each file, and choosing another filter replaces the proxy's patterns.
 */
#include "UDialogs.h"

#include "UApplication.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

QList<TFileFilter> ParseFilter(const QString& filter)
{
    QList<TFileFilter> out;
    const QStringList parts = filter.split('|');
    // Only whole pairs are taken: "A|*.x;*.y|B" gives one filter with two patterns, and the lone B
    // is dropped. An empty string gives no filters.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts[i], parts[i + 1].split(';', Qt::SkipEmptyParts)});
    return out;
}

bool MatchesPatterns(const QString& fileName, const QStringList& patterns)
{
    for (const QString& p : patterns) {
        if (p == "*.*") // matches every name, with or without a dot
            return true;
        // The converted expression is anchored, so a pattern has to cover the whole name.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p), QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

namespace {

// Shows the files that the selected filter's own patterns match, in any
// letter case; the dialog's own matching would only know the pattern
// written in the description.
class TPatternProxy final : public QSortFilterProxyModel {
public:
    QStringList Patterns;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!fs)
            return true;
        const QModelIndex index = fs->index(row, 0, parent);
        // Folders pass whatever the patterns are, or the user could not walk into them.
        if (fs->isDir(index))
            return true;
        return MatchesPatterns(fs->fileName(index), Patterns);
    }
};

std::optional<TFileChoice> RunDialog(QWidget* parent, const TFileRequest& request, QFileDialog::AcceptMode mode)
{
    const QList<TFileFilter> filters = ParseFilter(request.Filter) + ParseFilter(request.MoreFilters);
    QFileDialog dialog(parent);
    // The proxy model takes effect only in Qt's own widget dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDirectory(request.InitialDir);

    auto* proxy = new TPatternProxy;
    dialog.setProxyModel(proxy);
    QStringList descriptions;
    for (const TFileFilter& f : filters)
        descriptions << f.Description;
    dialog.setNameFilters(descriptions);

    auto apply = [&](int index) {
        // The dialog gives its file model name filters taken from the description; they are
        // cleared so that the proxy alone decides.
        if (auto* fs = qobject_cast<QFileSystemModel*>(proxy->sourceModel()))
            fs->setNameFilters({});
        proxy->Patterns = index >= 0 && index < filters.size() ? filters[index].Patterns : QStringList{"*"};
        proxy->invalidate();
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& text) {
        apply(int(descriptions.indexOf(text)));
    });
    // The request counts from 1 and the lists from 0. With three filters, 0 opens the first and 7
    // the third; with none, start is 0 and apply falls back to "*".
    const int start = std::clamp(request.FilterIndex, 1, int(std::max<qsizetype>(1, filters.size()))) - 1;
    if (start < descriptions.size())
        dialog.selectNameFilter(descriptions[start]);
    // filterSelected reports a choice by the user, so the starting patterns are set here.
    apply(start);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    TFileChoice choice;
    choice.FileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    choice.FilterIndex = int(descriptions.indexOf(dialog.selectedNameFilter())) + 1;
    // A filter text that is not in the list gives -1 + 1 = 0, which is reported as 1.
    if (choice.FilterIndex < 1)
        choice.FilterIndex = 1;
    return choice;
}

} // namespace

std::optional<TFileChoice> TQtDialogs::OpenFile(QWidget* parent, const TFileRequest& request)
{
    return RunDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<TFileChoice> TQtDialogs::SaveFile(QWidget* parent, const TFileRequest& request)
{
    return RunDialog(parent, request, QFileDialog::AcceptSave);
}

void TQtDialogs::ShowError(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}
