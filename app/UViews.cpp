/*
 * Shows the image, memo and grid models in Qt widgets and carries pointer events and typed text
 * back to them. A model's OnChange is the way in: the image view marks its cached QImage stale and
 * paints, while the memo and the grid gather a burst of changes into one refresh on a later turn
 * of the event loop. Each view holds a reference to its model and the model's callback captures
 * the view, so the model must outlive the view and the callback must be cleared before the view
 * goes.
 */
#include "UViews.h"

#include "UFonts.h"
#include "UText.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cstring>

// Copies the pixels, so the result stays valid when the bitmap changes later. A bitmap without
// width or height gives a null image.
QImage ToQImage(const TBitmap& bitmap)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0)
        return {};
    const TPixelFormat f = bitmap.PixelFormat();
    if (f == TPixelFormat::pf24bit) {
        // This format stores blue first, as the source rows do, so they are copied as they are.
        // The copy goes row by row because QImage pads its rows to 4 bytes: at width 5 a row has
        // 15 bytes of pixels and takes 16.
        QImage img(w, h, QImage::Format_BGR888);
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), bitmap.ScanLineRead(y), size_t(w) * 3);
        return img;
    }
    QImage img(w, h, QImage::Format_RGB32);
    if (f == TPixelFormat::pf32bit || f == TPixelFormat::pfDevice) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = bitmap.ScanLineRead(y);
            auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
            // The source has blue, green, red and a fourth byte that is skipped; qRgb makes the
            // pixel opaque.
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
        }
        return img;
    }
    if (f == TPixelFormat::pf8bit) {
        // The table covers every byte value, so an index beyond a short palette stays inside it
        // and draws black. With 16 palette entries that holds for 16 to 255.
        QRgb table[256] = {};
        const auto& pal = bitmap.Palette();
        for (size_t i = 0; i < pal.size() && i < 256; ++i)
            table[i] = qRgb(pal[i].Red, pal[i].Green, pal[i].Blue);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = bitmap.ScanLineRead(y);
            auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = table[src[x]];
        }
        return img;
    }
    // The remaining formats are read pixel by pixel through GetColor, which leaves the decoding to
    // the bitmap.
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const TColor c = bitmap.GetColor(x, y);
            dst[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
        }
    }
    return img;
}

namespace {

// buttons() gives the state after the event: a press already includes its own button, and a
// release no longer does.
TShiftState ShiftOf(const QMouseEvent* e)
{
    TShiftState s;
    s.Left = e->buttons() & Qt::LeftButton;
    s.Right = e->buttons() & Qt::RightButton;
    s.Middle = e->buttons() & Qt::MiddleButton;
    s.Shift = e->modifiers() & Qt::ShiftModifier;
    s.Ctrl = e->modifiers() & Qt::ControlModifier;
    s.Alt = e->modifiers() & Qt::AltModifier;
    return s;
}

TMouseButton ButtonOf(const QMouseEvent* e)
{
    switch (e->button()) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

// Runs `refresh` once after a burst of model changes.
void PostOnce(QObject* owner, bool& pending, std::function<void()> refresh)
{
    // The flag belongs to the owner, and its refresh has to clear it; while it stays set, no
    // further refresh is posted.
    if (pending)
        return;
    pending = true;
    // The owner is the timer's context, so the call is dropped if the owner is destroyed first.
    QTimer::singleShot(0, owner, std::move(refresh));
}

} // namespace

TImageView::TImageView(TImageControl& model, QWidget* parent) : QWidget(parent), FModel(model)
{
    // Qt no longer erases the background, so paintEvent has to fill the whole widget, even without
    // a picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive only while a button is held down.
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
    FModel.OnChange = [this] { ModelChanged(); };
    // A control made before its parent must not show up as a window.
    if (!FModel.Visible())
        hide();
}

void TImageView::ModelChanged()
{
    FImageStale = true;
    // isVisible() is false on a page that is not in front, so the widget's
    // own flag is what follows the model.
    if (parentWidget() && isHidden() == FModel.Visible())
        setVisible(FModel.Visible());
    // A changed repaint count asks for painting at once, so the picture shows even while the
    // caller keeps the event loop waiting. Other changes use update(), which merges several
    // requests into one paint.
    if (FModel.RepaintCount() != FSeenRepaints) {
        FSeenRepaints = FModel.RepaintCount();
        if (isVisible())
            repaint();
    } else {
        update();
    }
}

void TImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const TBitmap* picture = FModel.Picture();
    if (!picture || picture->Empty())
        return;
    // The conversion runs once per change; paints caused by uncovering or resizing the widget
    // reuse the cached image.
    if (FImageStale) {
        FImage = ToQImage(*picture);
        FImageStale = false;
    }
    // drawImage scales the whole image into the rectangle the model gives, in widget pixels.
    const TRect r = FModel.DisplayRect();
    p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), FImage);
}

// The model learns the size here, before the paint that asks it for DisplayRect.
void TImageView::resizeEvent(QResizeEvent*) { FModel.SetClientSize(width(), height()); }

void TImageView::mousePressEvent(QMouseEvent* e)
{
    // Positions are in widget pixels with the fraction cut off; they are not converted to picture
    // pixels here.
    FModel.MouseDown(ButtonOf(e), ShiftOf(e), int32_t(e->position().x()), int32_t(e->position().y()));
}

void TImageView::mouseMoveEvent(QMouseEvent* e)
{
    FModel.MouseMove(ShiftOf(e), int32_t(e->position().x()), int32_t(e->position().y()));
}

void TImageView::mouseReleaseEvent(QMouseEvent* e)
{
    FModel.MouseUp(ButtonOf(e), ShiftOf(e), int32_t(e->position().x()), int32_t(e->position().y()));
}

TMemoView::TMemoView(TMemo& model, QWidget* parent) : QPlainTextEdit(parent), FModel(model)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FModel.OnChange = [this] {
        // While FRefreshing is set the change comes from the user's own typing, and a refresh
        // would only repeat it.
        if (!FRefreshing)
            PostOnce(this, FPending, [this] { Refresh(); });
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] { UserEdited(); });
    // The first fill waits for the event loop too, by which time the view can have its parent;
    // showing it without one would open a separate window.
    PostOnce(this, FPending, [this] { Refresh(); });
}

void TMemoView::Refresh()
{
    // Cleared before the early returns, or a hidden memo would never post another refresh.
    FPending = false;
    setVisible(FModel.Visible());
    if (!FModel.Visible())
        return;
    QString text;
    const auto& lines = FModel.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line breaks go between lines only: "a" and "b" give "a\nb", with nothing after the last.
        if (i)
            text += '\n';
        text += QString::fromUtf8(Cp1251ToUtf8(lines[i]));
    }
    // setPlainText moves the cursor to the start and drops the undo history, so equal text is left
    // alone.
    if (text == toPlainText())
        return;
    // setPlainText emits textChanged; the flag keeps UserEdited from sending the text back to the
    // model.
    FRefreshing = true;
    setPlainText(text);
    FRefreshing = false;
}

void TMemoView::UserEdited()
{
    if (FRefreshing)
        return;
    // The same flag now blocks the other direction, the model's OnChange during SetText.
    FRefreshing = true;
    FModel.SetText(Utf8ToCp1251(toPlainText().toUtf8().toStdString()));
    FRefreshing = false;
}

// Fixed rows are not counted: a grid of 10 rows with 1 fixed gives 9. Cells have no children, so a
// valid parent gives 0.
int TGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, FGrid.RowCount() - FGrid.FixedRows());
}

int TGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FGrid.ColCount(); }

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    // View row 0 is the first grid row after the fixed ones.
    const int row = index.row() + FGrid.FixedRows();
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(FGrid.Cell(index.column(), row));
    if (role == Qt::BackgroundRole && index.column() < FGrid.FixedCols())
        return QPalette().button();
    if (role == Qt::TextAlignmentRole && index.column() < FGrid.FixedCols())
        return int(Qt::AlignCenter);
    return {};
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Titles come from grid row 0, however many rows are fixed.
    if (orientation == Qt::Horizontal)
        return FGrid.FixedRows() > 0 ? QString::fromUtf8(FGrid.Cell(section, 0)) : QVariant();
    return section + 1;
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style paints background, selection and focus; the text is drawn
    // here, on one line, so that nothing wraps at a separator.
    const QString text = opt.text;
    opt.text.clear();
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QFont font = index.column() < FixedCols ? FixedFont : opt.font;
    const QRect r = TextRect(opt.rect, index.column());
    // Disabled takes precedence over active, so a disabled table looks disabled in the active
    // window too.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
        : (opt.state & QStyle::State_Active)                               ? QPalette::Normal
                                                                            : QPalette::Inactive;
    // The painter is shared by the cells, so its font and pen are put back afterwards.
    painter->save();
    painter->setFont(font);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(r, int(opt.displayAlignment) | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(text, opt.textElideMode, r.width()));
    painter->restore();
}

QRect TGridDelegate::TextRect(const QRect& cell, int column) const
{
    // Two pixels in from the cell's sides, as a string grid draws its text;
    // one for the row numbers, whose column is narrow.
    const int margin = column < FixedCols ? 1 : 2;
    // A cell 80 pixels wide leaves 76 for text, or 78 in a fixed column. Painting and font fitting
    // both use this rectangle, which keeps them in agreement.
    return cell.adjusted(margin, 0, -margin, 0);
}

TGridView::TGridView(TStringGrid& grid, QWidget* parent) : QTableView(parent), FGrid(grid), FModel(grid)
{
    setModel(&FModel);
    setItemDelegate(&FDelegate);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    // Rows have a fixed default height, so none is measured by its contents, which would be slow
    // in a long table.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(TStringGrid::DefaultRowHeight);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid.OnChange = [this] { PostOnce(this, FPending, [this] { Refresh(); }); };
    Refresh();
}

void TGridView::Refresh()
{
    FPending = false;
    // The reset makes the view read the counts again and gives the header its sections, so the
    // column widths are set after it.
    FModel.Reset();
    for (int c = 0; c < FGrid.ColCount(); ++c)
        setColumnWidth(c, FGrid.ColWidth(c));
    const int first = FGrid.FixedRows();
    // The first row below the fixed ones takes its collapsed state and height from the grid; the
    // others keep the default height.
    if (first < FGrid.RowCount()) {
        setRowHidden(0, FGrid.RowCollapsed(first));
        if (!FGrid.RowCollapsed(first))
            setRowHeight(0, FGrid.RowHeight(first));
    }
    FitFixedFont();
}

void TGridView::FitFixedFont()
{
    // Row numbers grow toward the last row; the font of the fixed columns is
    // made narrow enough for its texts to show whole.
    FDelegate.FixedCols = FGrid.FixedCols();
    QFont fixed = font();
    const int last = FGrid.RowCount() - 1;
    const int gridLine = showGrid() ? 1 : 0;
    // An empty grid has last = -1 and skips the loop. The font passes from column to column and
    // gets narrower only where a text needs it, so the final one fits them all.
    for (int c = 0; c < FGrid.FixedCols() && last >= 0; ++c) {
        // The grid line takes one pixel of the column: a width of 40 leaves a cell of 39 and,
        // after the margins, 37 for text.
        const QRect cell(0, 0, FGrid.ColWidth(c) - gridLine, FGrid.RowHeight(last));
        fixed = CondensedToFit(fixed, QString::fromUtf8(FGrid.Cell(c, last)), FDelegate.TextRect(cell, c).width());
    }
    FDelegate.FixedFont = fixed;
    viewport()->update();
}

QFont TGridView::CellFont(int column) const { return column < FDelegate.FixedCols ? FDelegate.FixedFont : font(); }

QRect TGridView::CellTextRect(const QModelIndex& index) const { return FDelegate.TextRect(visualRect(index), index.column()); }

void TGridView::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    // The fixed columns' font is derived from the widget's font and has to be fitted again.
    if (e->type() == QEvent::FontChange)
        FitFixedFont();
}
