#pragma once
// Qt widgets that show the platform models: the image control, the memo and
// the string grid. The models stay the truth; the widgets only show them and
// hand pointer events and edits back.

#include "UGrid.h"
#include "UImage.h"
#include "UMemo.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

// A picture as Qt shows it.
QImage ToQImage(const TBitmap& bitmap);

class TImageView final : public QWidget {
public:
    TImageView(TImageControl& model, QWidget* parent = nullptr);
    TImageControl& Model() { return FModel; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void ModelChanged();
    TImageControl& FModel;
    QImage FImage;
    bool FImageStale = true;
    int FSeenRepaints = -1;
};

class TMemoView final : public QPlainTextEdit {
public:
    TMemoView(TMemo& model, QWidget* parent = nullptr);

private:
    void Refresh();
    void UserEdited();
    TMemo& FModel;
    bool FRefreshing = false;
    bool FPending = false;
};

class TGridModel final : public QAbstractTableModel {
public:
    explicit TGridModel(const TStringGrid& grid, QObject* parent = nullptr) : QAbstractTableModel(parent), FGrid(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reset() { beginResetModel(); endResetModel(); }

private:
    const TStringGrid& FGrid;
};

// Draws a cell's text on one line inside a margin of the cell, elided only
// where it still does not fit.
class TGridDelegate final : public QStyledItemDelegate {
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the text of a cell of the column goes, in the cell's rectangle.
    QRect TextRect(const QRect& cell, int column) const;

    // The fixed columns' cells, the row numbers, have a font of their own.
    int FixedCols = 0;
    QFont FixedFont;
};

// Fixed rows and columns become the headers; the cells are formatted only
// when shown, so a table of 100,000 rows appears at once.
class TGridView final : public QTableView {
public:
    TGridView(TStringGrid& grid, QWidget* parent = nullptr);
    void Refresh();

    // The font and the text rectangle a cell is drawn with.
    QFont CellFont(int column) const;
    QRect CellTextRect(const QModelIndex& index) const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void FitFixedFont();
    TStringGrid& FGrid;
    TGridModel FModel;
    TGridDelegate FDelegate;
    bool FPending = false;
};
