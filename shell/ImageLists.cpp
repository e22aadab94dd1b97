#include "shell/ImageLists.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <vector>

namespace {

// What an icon shows; each is drawn on a 16 x 16 grid and scaled.
enum class Glyph {
    Door,
    NewPage,
    Pencil,
    Floppy,
    Undo,
    Cross,
    Info,
    Question,
    AddRow,
    DeleteRow,
    Refresh,
    Magnifier,
    Printer,
    Preview,
    Export,
    Import,
    Gear,
    Copy,
    Check,
    ArrowRight,
    Book,
    Eye,
    Sun,
    Folder,
    Chart,
    Calculator,
    Lock,
    Mail,
    Clock,
    Flag,
    Star,
    List
};

struct IconDesign {
    Glyph glyph;
    QColor colour;
};

void DrawPage(QPainter& p) {
    QPainterPath page;
    page.moveTo(3, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13, 4.5);
    page.lineTo(13, 14.5);
    page.lineTo(3, 14.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
}

void DrawBadge(QPainter& p, const QColor& colour, bool plus) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    p.setPen(QPen(Qt::white, 1.4));
    p.drawLine(QPointF(10, 12), QPointF(14, 12));
    if (plus) p.drawLine(QPointF(12, 10), QPointF(12, 14));
}

void DrawGrid(QPainter& p) {
    p.setPen(QPen(QColor(70, 90, 120), 1));
    p.setBrush(QColor(235, 242, 250));
    p.drawRect(QRectF(1.5, 2.5, 11, 9));
    p.drawLine(QPointF(1.5, 5.5), QPointF(12.5, 5.5));
    p.drawLine(QPointF(1.5, 8.5), QPointF(12.5, 8.5));
    p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 11.5));
}

void DrawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 3.5 + n * 3);
    p.drawLine(to, to - d * 3.5 - n * 3);
}

void DrawCircleLetter(QPainter& p, const QColor& colour, const QString& letter) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, letter);
}

void Draw(QPainter& p, const IconDesign& design) {
    const QColor c = design.colour;
    switch (design.glyph) {
        case Glyph::Door:
            p.setPen(QPen(QColor(80, 60, 40), 1));
            p.setBrush(c);
            p.drawRect(QRectF(2.5, 1.5, 7, 13));
            p.setBrush(Qt::yellow);
            p.drawEllipse(QRectF(7, 7.5, 1.5, 1.5));
            DrawArrow(p, QPointF(9, 8), QPointF(15, 8), QColor(200, 30, 30));
            break;
        case Glyph::NewPage:
            DrawPage(p);
            DrawBadge(p, c, true);
            break;
        case Glyph::Pencil: {
            DrawPage(p);
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(c);
            QPolygonF pencil({{6, 13}, {7, 10}, {14, 3}, {16, 5}, {9, 12}});
            p.drawPolygon(pencil);
            break;
        }
        case Glyph::Floppy:
            p.setPen(QPen(QColor(30, 40, 80), 1));
            p.setBrush(c);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 1.5, 8, 5));
            p.setBrush(QColor(200, 200, 210));
            p.drawRect(QRectF(4, 9.5, 8, 5));
            break;
        case Glyph::Undo: {
            p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -220 * 16);
            DrawArrow(p, QPointF(7, 4), QPointF(3, 4.5), c);
            break;
        }
        case Glyph::Cross:
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
            break;
        case Glyph::Info:
            DrawCircleLetter(p, c, "i");
            break;
        case Glyph::Question:
            DrawCircleLetter(p, c, "?");
            break;
        case Glyph::AddRow:
            DrawGrid(p);
            DrawBadge(p, c, true);
            break;
        case Glyph::DeleteRow:
            DrawGrid(p);
            DrawBadge(p, c, false);
            break;
        case Glyph::Refresh:
            p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
            DrawArrow(p, QPointF(12, 2), QPointF(12.5, 6.5), c);
            break;
        case Glyph::Magnifier:
            p.setPen(QPen(QColor(60, 60, 60), 1.5));
            p.setBrush(QColor(210, 235, 255));
            p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
            break;
        case Glyph::Printer:
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(c);
            p.drawRect(QRectF(1.5, 6.5, 13, 6));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            break;
        case Glyph::Preview:
            DrawPage(p);
            p.setPen(QPen(c, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(5, 5, 6, 6));
            p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
            break;
        case Glyph::Export:
            p.setPen(QPen(QColor(80, 80, 80), 1));
            p.setBrush(QColor(240, 240, 240));
            p.drawRect(QRectF(1.5, 5.5, 9, 9));
            DrawArrow(p, QPointF(6, 10), QPointF(14.5, 1.5), c);
            break;
        case Glyph::Import:
            p.setPen(QPen(QColor(80, 80, 80), 1));
            p.setBrush(QColor(240, 240, 240));
            p.drawRect(QRectF(5.5, 5.5, 9, 9));
            DrawArrow(p, QPointF(1.5, 1.5), QPointF(10, 10), c);
            break;
        case Glyph::Gear:
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap));
            for (int i = 0; i < 4; ++i) {
                p.save();
                p.translate(8, 8);
                p.rotate(45 * i);
                p.drawLine(QPointF(0, -7), QPointF(0, 7));
                p.restore();
            }
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(3, 3, 10, 10));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(6, 6, 4, 4));
            break;
        case Glyph::Copy:
            p.setPen(QPen(QColor(70, 70, 70), 1));
            p.setBrush(QColor(225, 225, 225));
            p.drawRect(QRectF(1.5, 1.5, 8, 10));
            p.setBrush(c);
            p.drawRect(QRectF(6.5, 4.5, 8, 10));
            break;
        case Glyph::Check:
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{2, 8.5}, {6, 12.5}, {14, 3.5}}));
            break;
        case Glyph::ArrowRight:
            DrawArrow(p, QPointF(2, 8), QPointF(14, 8), c);
            break;
        case Glyph::Book:
            p.setPen(QPen(QColor(60, 40, 20), 1));
            p.setBrush(c);
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            p.setPen(QPen(Qt::white, 1));
            p.drawLine(QPointF(5, 5), QPointF(11, 5));
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            break;
        case Glyph::Eye:
            p.setPen(QPen(QColor(50, 50, 50), 1));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(1, 4, 14, 8));
            p.setBrush(c);
            p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
            break;
        case Glyph::Sun:
            p.setPen(QPen(QColor(240, 160, 0), 1.5, Qt::SolidLine, Qt::RoundCap));
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(8, 8);
                p.rotate(45 * i);
                p.drawLine(QPointF(0, 5), QPointF(0, 7.5));
                p.restore();
            }
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(4, 4, 8, 8));
            break;
        case Glyph::Folder:
            p.setPen(QPen(QColor(140, 100, 20), 1));
            p.setBrush(c);
            p.drawPolygon(
                QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
            break;
        case Glyph::Chart:
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
            p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRect(QRectF(3, 8, 3, 6));
            p.drawRect(QRectF(7, 4, 3, 10));
            p.drawRect(QRectF(11, 10, 3, 4));
            break;
        case Glyph::Calculator:
            p.setPen(QPen(QColor(40, 40, 40), 1));
            p.setBrush(c);
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            p.setBrush(QColor(210, 240, 210));
            p.drawRect(QRectF(4.5, 3.5, 7, 3));
            p.setBrush(Qt::white);
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < 3; ++k)
                    p.drawRect(QRectF(4.5 + k * 2.5, 8.5 + r * 2.5, 1.5, 1.5));
            break;
        case Glyph::Lock:
            p.setPen(QPen(QColor(90, 90, 90), 2));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(4, 1.5, 8, 9), 0, 180 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRect(QRectF(2.5, 7, 11, 8));
            break;
        case Glyph::Mail:
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(c);
            p.drawRect(QRectF(1.5, 3.5, 13, 9));
            p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
            break;
        case Glyph::Clock:
            p.setPen(QPen(QColor(50, 50, 50), 1));
            p.setBrush(c);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(8, 4));
            p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
            break;
        case Glyph::Flag:
            p.setPen(QPen(QColor(60, 60, 60), 1.5));
            p.drawLine(QPointF(3, 1.5), QPointF(3, 15));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPolygon(QPolygonF({{3.5, 2}, {14, 5}, {3.5, 9}}));
            break;
        case Glyph::Star: {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const double r = (i % 2 == 0) ? 7 : 3;
                const double a = M_PI / 5 * i - M_PI / 2;
                star << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
            }
            p.setPen(QPen(QColor(120, 90, 0), 1));
            p.setBrush(c);
            p.drawPolygon(star);
            break;
        }
        case Glyph::List:
            p.setPen(QPen(c, 2));
            for (int i = 0; i < 3; ++i) p.drawLine(QPointF(5, 4 + i * 4), QPointF(14, 4 + i * 4));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 60, 60));
            for (int i = 0; i < 3; ++i) p.drawRect(QRectF(1.5, 3 + i * 4, 2, 2));
            break;
    }
}

QIcon Render(const IconDesign& design) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        Draw(p, design);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor kGreen(40, 150, 60), kBlue(40, 90, 180), kRed(200, 40, 40), kOrange(230, 140, 20),
    kBrown(170, 120, 70), kYellow(250, 210, 60), kGrey(120, 120, 130), kPurple(130, 70, 170),
    kTeal(20, 140, 140);

// The main window's list: 5 help, 6 about, 7 exit, 9 the quick calculation panel.
const std::vector<IconDesign>& MainWindowDesigns() {
    static const std::vector<IconDesign> designs = {
        {Glyph::Folder, kYellow}, {Glyph::NewPage, kGreen}, {Glyph::Pencil, kOrange},
        {Glyph::Floppy, kBlue},   {Glyph::Chart, kBlue},    {Glyph::Question, kBlue},
        {Glyph::Info, kTeal},     {Glyph::Door, kBrown},    {Glyph::Gear, kGrey},
        {Glyph::Sun, kYellow},
    };
    return designs;
}

// The families' MainImageList: 0 close, 1 new, 2 edit, 3 save, 4 cancel, 5 delete, 7 add line,
// 8 delete line, 9 refresh, 11 print, 12 preview, 13 export, 14 import, 15 options, 17 copy,
// 19 finish, 20 next, 22 close (tool windows), 32 post to account, 33 review.
const std::vector<IconDesign>& FamilyDesigns() {
    static const std::vector<IconDesign> designs = {
        {Glyph::Door, kBrown},       // 0
        {Glyph::NewPage, kGreen},    // 1
        {Glyph::Pencil, kOrange},    // 2
        {Glyph::Floppy, kBlue},      // 3
        {Glyph::Undo, kOrange},      // 4
        {Glyph::Cross, kRed},        // 5
        {Glyph::Folder, kYellow},    // 6
        {Glyph::AddRow, kGreen},     // 7
        {Glyph::DeleteRow, kRed},    // 8
        {Glyph::Refresh, kGreen},    // 9
        {Glyph::Magnifier, kBlue},   // 10
        {Glyph::Printer, kGrey},     // 11
        {Glyph::Preview, kBlue},     // 12
        {Glyph::Export, kGreen},     // 13
        {Glyph::Import, kBlue},      // 14
        {Glyph::Gear, kGrey},        // 15
        {Glyph::List, kBlue},        // 16
        {Glyph::Copy, kBlue},        // 17
        {Glyph::Chart, kBlue},       // 18
        {Glyph::Check, kGreen},      // 19
        {Glyph::ArrowRight, kBlue},  // 20
        {Glyph::Lock, kYellow},      // 21
        {Glyph::Cross, kGrey},       // 22
        {Glyph::Mail, kYellow},      // 23
        {Glyph::Clock, kYellow},     // 24
        {Glyph::Flag, kRed},         // 25
        {Glyph::Star, kYellow},      // 26
        {Glyph::Calculator, kGrey},  // 27
        {Glyph::Sun, kYellow},       // 28
        {Glyph::Info, kTeal},        // 29
        {Glyph::Question, kBlue},    // 30
        {Glyph::Folder, kOrange},    // 31
        {Glyph::Book, kPurple},      // 32
        {Glyph::Eye, kTeal},         // 33
    };
    return designs;
}

// An icon drawn when it is first shown, not when it is handed out: the windows hand out far
// more icons than they show before the main window is on the screen. Once drawn it is the
// icon Render makes, asked for everything.
class DrawnWhenShownEngine : public QIconEngine {
public:
    explicit DrawnWhenShownEngine(const IconDesign& design) : m_design(design) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Drawn().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Drawn().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnWhenShownEngine(m_design); }

private:
    const QIcon& Drawn() {
        if (m_drawn.isNull()) m_drawn = Render(m_design);
        return m_drawn;
    }

    IconDesign m_design;
    QIcon m_drawn;
};

std::vector<QIcon> DrawnWhenShown(const std::vector<IconDesign>& designs) {
    std::vector<QIcon> icons;
    icons.reserve(designs.size());
    for (const auto& design : designs) icons.emplace_back(new DrawnWhenShownEngine(design));
    return icons;
}

QIcon At(const std::vector<QIcon>& icons, int index) {
    return index >= 0 && index < static_cast<int>(icons.size()) ? icons[index] : QIcon();
}

}  // namespace

QIcon MainWindowImage(int index) {
    static const std::vector<QIcon> icons = DrawnWhenShown(MainWindowDesigns());
    return At(icons, index);
}

int MainWindowImageCount() { return static_cast<int>(MainWindowDesigns().size()); }

QIcon FamilyImage(int index) {
    static const std::vector<QIcon> icons = DrawnWhenShown(FamilyDesigns());
    return At(icons, index);
}

int FamilyImageCount() { return static_cast<int>(FamilyDesigns().size()); }
