#include "app/kit/ink/TextInk.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QRgb>
#include <QScopedValueRollback>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVariant>
#include <QVariantList>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vitrel::kit::TextInk {

namespace {

constexpr const char* kIntended = "textInkIntended";
constexpr const char* kGlyphShape = "textInkGlyphShape";
constexpr const char* kGlyphIcon = "textInkGlyphIcon";
constexpr const char* kGlyphInk = "textInkGlyphInk";
constexpr const char* kGlyphFaces = "textInkGlyphFaces";
constexpr const char* kGlyphFacesKey = "textInkGlyphFacesKey";
constexpr const char* kOwnFaces = "textInkOwnFaces";
// Type under this size (the captions) and under this one (small body type)
// lands on the screen lighter than its ink: each asks more of it.
constexpr double kSmall = 11;
constexpr double kSmallBody = 13;

// What a field's words lie on: its base laid over what lies under it.
QColor fieldGround(const QWidget* field) {
    const QColor under = InkOnFill::groundUnder(field, field->palette().color(QPalette::Window));
    return Design::blended(field->palette().color(QPalette::Active, QPalette::Base), under);
}

void refreshField(QWidget* field) {
    const QColor ground = fieldGround(field);
    const QPalette& now = field->palette();
    const QColor hint = readable(Design::secondary(now), ground, field->font());
    const QColor typed = readable(Design::primary(now), ground, field->font());
    bool same = true;
    for (auto group : {QPalette::Active, QPalette::Inactive})
        same = same && now.color(group, QPalette::PlaceholderText) == hint &&
               now.color(group, QPalette::Text) == typed;
    if (same) return;
    QPalette pal = now;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::PlaceholderText, hint);
        pal.setColor(group, QPalette::Text, typed);
    }
    field->setPalette(pal);
}

// The fields `keepField` keeps, a few in the whole app: looked up for every
// kept widget as it paints, so by address rather than by a property's name.
QSet<const QObject*>& fields() {
    static QSet<const QObject*> kept;
    return kept;
}

// The widget `show` is giving its ink: the change of palette that makes is
// the pick itself, not a new palette to pick against.
const QWidget* showing = nullptr;

// Picks each kept widget's ink again just before it paints, and when its
// palette is made anew (a change of look, a style's own palette).
class InkKeeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::Paint || type == QEvent::PaletteChange)
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                if (widget != showing) refresh(widget);
                if (!fields().isEmpty() && fields().contains(widget)) refreshField(widget);
            }
        return false;
    }
};

InkKeeper& keeper() {
    static auto* k = new InkKeeper;
    return *k;
}

void show(QWidget* widget, const QColor& ink) {
    const QPalette& now = widget->palette();
    bool same = true;
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            same = same && now.color(group, role) == ink;
    if (same) return;
    QPalette pal = now;
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(group, role, ink);
    const QScopedValueRollback<const QWidget*> mine(showing, widget);
    widget->setPalette(pal);
}

// What a glyph's ink aims at: a word's need, so that its thin strokes,
// landing lighter, still reach the 3:1 a glyph needs.
constexpr kit::ShadeNeed kGlyphNeed = kit::ShadeNeed::word;

// `shape` in `ink`, its strokes whole: a shape whose strongest pixels are
// not opaque (thin strokes scaled down, a theme's faint lines) is made as
// strong as it can be first, each pixel in the same proportion, so that its
// strongest pixels land in the ink itself and its soft edges stay soft.
QIcon tinted(const QIcon& shape, const QSize& size, qreal ratio, const QColor& ink) {
    const QPixmap pixmap = shape.pixmap(size, ratio);
    if (pixmap.isNull()) return shape;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(row[x]));
    }
    if (strongest == 0) return shape;
    const QRgb solid = ink.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = std::min(255, (qAlpha(row[x]) * 255 + strongest / 2) / strongest);
            row[x] = qRgba(qRed(solid), qGreen(solid), qBlue(solid), alpha);
        }
    }
    QPixmap shown = QPixmap::fromImage(image);
    shown.setDevicePixelRatio(pixmap.devicePixelRatio());
    return QIcon(shown);
}

// Whether `button` shows its icon and no words.
bool showsIconAlone(const QAbstractButton* button) {
    if (!button || button->icon().isNull()) return false;
    if (const auto* tool = qobject_cast<const QToolButton*>(button))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty();
    return button->text().isEmpty();
}

// The style's own mark of the keyboard's focus on `button` (a tint some
// styles lay over the control), as it shows where the kit's ring does not
// stand in for it: the program passed the keyboard on without the ring.
// Drawn for no widget in particular, so that it is the same whether the
// ring shows now or not (the kit takes the mark away where it does).
void drawFocusMark(QPainter& p, const QAbstractButton* button, const QStyleOption& face) {
    QStyleOptionFocusRect mark;
    mark.QStyleOption::operator=(face);
    mark.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    if (qobject_cast<const QPushButton*>(button)) {
        mark.rect = button->style()->subElementRect(QStyle::SE_PushButtonFocusRect, &face, button);
    } else {
        // Where a tool button's focus rectangle goes in the common styles.
        mark.rect = button->rect().adjusted(3, 3, -3, -3);
    }
    mark.backgroundColor = button->palette().color(QPalette::Button);
    button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &p, nullptr);
}

// The control's face as its style paints it in `state` (at rest, under the
// pointer, held down), with the style's own mark of the focus over it when
// `focused`, over `under`, without its glyph or words, into `image`: the
// part of it from `origin` (the control's own coordinates) on, as much as
// the image holds.
void paintFace(QImage& image, const QPoint& origin, const QAbstractButton* button, const QColor& under,
               QStyle::State state, bool focused) {
    image.fill(under);
    QPainter p(&image);
    p.translate(-origin);
    QStyle* style = button->style();
    if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        QStyleOptionToolButton option;
        option.initFrom(tool);
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On |
                          QStyle::State_HasFocus | QStyle::State_Raised | QStyle::State_AutoRaise);
        option.state |= state;
        if (tool->autoRaise()) option.state |= QStyle::State_AutoRaise;
        if (state & QStyle::State_Sunken) option.activeSubControls = QStyle::SC_ToolButton;
        option.subControls = QStyle::SC_ToolButton;
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
        option.iconSize = tool->iconSize();
        style->drawComplexControl(QStyle::CC_ToolButton, &option, &p, tool);
        if (focused) drawFocusMark(p, button, option);
    } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On |
                          QStyle::State_HasFocus | QStyle::State_Raised);
        option.state |= state;
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        style->drawControl(QStyle::CE_PushButtonBevel, &option, &p, push);
        if (focused) drawFocusMark(p, button, option);
    }
}

// The face colours where the icon of `button` sits, at rest, under the
// pointer, held down, and with the style's own mark of the keyboard's focus,
// over `under`: those that differ from `under`, each once.
QVariantList paintedFaces(const QAbstractButton* button, const QColor& under) {
    QRect icon(QPoint(), button->iconSize().boundedTo(button->size()));
    icon.moveCenter(button->rect().center());
    icon &= button->rect().adjusted(1, 1, -1, -1);
    // Only the pixels read are painted: a control as wide as a card fills
    // no more than where its icon would sit.
    const QRect area = icon.isEmpty() ? button->rect() : icon;
    QImage face(area.size(), QImage::Format_RGB32);
    QVariantList faces;
    const struct {
        QStyle::State state;
        bool focused;
    } looks[] = {{QStyle::State_Raised, false},
                 {QStyle::State_Raised | QStyle::State_MouseOver, false},
                 {QStyle::State_Sunken | QStyle::State_MouseOver, false},
                 {QStyle::State_Raised, true}};
    for (const auto& look : looks) {
        paintFace(face, area.topLeft(), button, under, look.state | QStyle::State_Enabled, look.focused);
        for (const QPoint& at :
             {icon.center(), icon.topLeft(), icon.topRight(), icon.bottomLeft(), icon.bottomRight()}) {
            const QColor c = face.pixelColor(at - area.topLeft());
            if (c != under && !faces.contains(QVariant(c))) faces.push_back(c);
        }
    }
    return faces;
}

// All that `paintFace` draws from, for a control of a style that draws from
// the style option alone: controls alike (a page made anew makes the same
// ones again) share their faces, painted once.
struct FaceKey {
    QPointer<const QStyle> style; // none once gone: another at its address is not it
    bool tool = false;
    bool raised = false; // a tool button raised under the pointer, a flat push button
    QSize size;
    QSize iconSize;
    QRgb under = 0;
    int state = 0; // what the option takes from the control, less what `paintFace` sets
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString font;
    std::array<QRgb, size_t(QPalette::NColorGroups) * size_t(QPalette::NColorRoles)> colors{};
    bool operator==(const FaceKey&) const = default;
};

struct FaceKeyHash {
    size_t operator()(const FaceKey& key) const {
        size_t seed = qHashMulti(0, quintptr(key.style.data()), key.tool, key.raised, key.size.width(),
                                 key.size.height(), key.iconSize.width(), key.iconSize.height(), key.under,
                                 key.state, int(key.direction), key.font);
        for (const QRgb c : key.colors)
            seed = seed * 31 + c;
        return seed;
    }
};

// The key of `button`'s faces over `under`; none where the faces are its
// own: a style sheet's style draws each control by the rules that match it,
// one marked `paintsOwnFaces` is drawn by more than its look, and a palette
// of gradients or patterns is more than its colours.
std::optional<FaceKey> faceKey(const QAbstractButton* button, const QColor& under) {
    const QStyle* style = button->style();
    if (style->inherits("QStyleSheetStyle") || button->property(kOwnFaces).toBool()) return std::nullopt;
    QStyleOption option;
    option.initFrom(button);
    FaceKey key;
    key.style = style;
    key.tool = qobject_cast<const QToolButton*>(button) != nullptr;
    if (!key.tool && !qobject_cast<const QPushButton*>(button)) return std::nullopt;
    key.raised = button->property(key.tool ? "autoRaise" : "flat").toBool();
    key.size = button->size();
    key.iconSize = button->iconSize();
    key.under = under.rgba();
    key.state =
        int(option.state & ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On |
                             QStyle::State_HasFocus | QStyle::State_Raised | QStyle::State_AutoRaise));
    key.direction = option.direction;
    key.font = button->font().key();
    size_t i = 0;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush& brush =
                option.palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) return std::nullopt;
            key.colors[i++] = brush.color().rgba();
        }
    return key;
}

using SharedFaces = std::unordered_map<FaceKey, QVariantList, FaceKeyHash>;
// Enough for every kind of control of a few pages; past it they are painted afresh.
constexpr size_t kSharedFacesMost = 512;

SharedFaces& sharedFaces() {
    thread_local SharedFaces faces;
    return faces;
}

// What the glyph or the words of `button` lie on: what lies under the
// control, and its face wherever its style paints one (at rest, under the
// pointer, held down, and with the style's own mark of the keyboard's
// focus), read where the icon sits. The style's own drawing, not the
// palette's button colour: a style lightens or shades that as it likes.
std::vector<QColor> grounds(QAbstractButton* button, const QColor& under) {
    std::vector<QColor> out{under};
    if (button->size().isEmpty()) return out;
    // Worked out once for a look, a size and a ground: a paint asks again.
    const QString key = QStringLiteral("%1|%2|%3x%4|%5|%6%7")
                            .arg(quintptr(button->style()))
                            .arg(button->palette().cacheKey())
                            .arg(button->width())
                            .arg(button->height())
                            .arg(under.rgba())
                            .arg(button->property("autoRaise").toBool() ? 1 : 0)
                            .arg(button->property("flat").toBool() ? 1 : 0);
    if (button->property(kGlyphFacesKey).toString() == key) {
        for (const QVariant& v : button->property(kGlyphFaces).toList())
            out.push_back(v.value<QColor>());
        return out;
    }
    QVariantList faces;
    if (std::optional<FaceKey> shared = faceKey(button, under)) {
        SharedFaces& known = sharedFaces();
        if (const auto it = known.find(*shared); it != known.end()) {
            faces = it->second;
        } else {
            faces = paintedFaces(button, under);
            if (known.size() >= kSharedFacesMost) known.clear();
            known.emplace(std::move(*shared), faces);
        }
    } else {
        faces = paintedFaces(button, under);
    }
    button->setProperty(kGlyphFacesKey, key);
    button->setProperty(kGlyphFaces, faces);
    for (const QVariant& v : faces)
        out.push_back(v.value<QColor>());
    return out;
}

void refreshGlyph(QAbstractButton* button) {
    if (!showsIconAlone(button)) return;
    const QIcon now = button->icon();
    // An icon the control was given since: its new shape.
    if (button->property(kGlyphIcon).toLongLong() != now.cacheKey() ||
        !button->property(kGlyphShape).isValid()) {
        button->setProperty(kGlyphShape, QVariant::fromValue(now));
        button->setProperty(kGlyphInk, QVariant());
    }
    const QPalette& pal = button->palette();
    const QColor under = InkOnFill::groundUnder(button, pal.color(QPalette::Window));
    // Opaque, as the faint tone lands on what lies under the control: the
    // glyph's pixels then carry the ink whatever face they land on.
    const QColor ink = kit::readableShade(Design::blended(Design::secondary(pal), under),
                                          grounds(button, under), kGlyphNeed);
    const qreal ratio = button->devicePixelRatioF();
    const QString key = QStringLiteral("%1|%2x%3|%4")
                            .arg(ink.rgba())
                            .arg(button->iconSize().width())
                            .arg(button->iconSize().height())
                            .arg(ratio);
    if (button->property(kGlyphInk).toString() == key) return;
    const QIcon shown = tinted(button->property(kGlyphShape).value<QIcon>(), button->iconSize(), ratio, ink);
    button->setProperty(kGlyphInk, key);
    button->setProperty(kGlyphIcon, shown.cacheKey());
    button->setIcon(shown);
}

// Picks each icon-alone control's glyph ink again just before it paints.
class GlyphKeeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* button = qobject_cast<QAbstractButton*>(watched)) refreshGlyph(button);
        return false;
    }
};

GlyphKeeper& glyphKeeper() {
    static auto* k = new GlyphKeeper;
    return *k;
}

// Gives every button made the keeper, as it is first polished.
class GlyphRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->installEventFilter(&glyphKeeper());
        return false;
    }
};

} // namespace

bool isLarge(double pixelSize, bool bold) {
    return pixelSize >= 24 || (bold && pixelSize >= 18.66);
}

bool isLarge(const QFont& font) {
    const double px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return isLarge(px, font.weight() >= QFont::Bold);
}

kit::ShadeNeed need(double pixelSize, bool bold) {
    if (isLarge(pixelSize, bold)) return kit::ShadeNeed::largeWord;
    return pixelSize < kSmall       ? kit::ShadeNeed::caption
           : pixelSize < kSmallBody ? kit::ShadeNeed::smallWord
                                    : kit::ShadeNeed::word;
}

kit::ShadeNeed need(const QFont& font) {
    const double px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return need(px, font.weight() >= QFont::Bold);
}

double needed(double pixelSize, bool bold) {
    return kit::shadeRatio(need(pixelSize, bold));
}

double needed(const QFont& font) {
    return kit::shadeRatio(need(font));
}

QColor readable(const QColor& ink, const QColor& ground, double pixelSize, bool bold) {
    return kit::readableShade(ink, ground, need(pixelSize, bold));
}

QColor readable(const QColor& ink, const QColor& ground, const QFont& font) {
    return kit::readableShade(ink, ground, need(font));
}

QColor groundAt(const QWidget* widget, const QPointF& at, const QColor& fallback) {
    const QColor base = fallback.isValid() ? fallback
                        : widget           ? widget->palette().color(QPalette::Window)
                                           : QColor(Qt::white);
    return InkOnFill::groundBeneath(widget, at, true, base);
}

namespace {

// What lies under `rect` of `widget`, with `fill` laid over it: at its
// middle and its corners, for a gradient it spans.
std::vector<QColor> groundsIn(const QWidget* widget, const QRectF& rect, const QColor& fill) {
    const QRectF inner = rect.adjusted(1, 1, -1, -1).normalized();
    const QColor base = widget ? widget->palette().color(QPalette::Window) : QColor(Qt::white);
    std::vector<QColor> grounds = InkOnFill::groundsBeneath(
        widget, {inner.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()},
        true, base);
    if (fill.isValid() && fill.alpha() > 0)
        for (QColor& ground : grounds)
            ground = Design::blended(fill, ground);
    return grounds;
}

} // namespace

QColor at(const QWidget* widget, const QRectF& rect, const QColor& ink, const QFont& font,
          const QColor& fill) {
    return kit::readableShade(ink, groundsIn(widget, rect, fill), need(font));
}

QColor onSelection(const QColor& ink, const QColor& selection, const QFont& font) {
    QColor start = ink;
    // A grey tone (the plain text and its fainter shades) is white on the
    // selection, as strong as it was; a colour stays itself.
    if (ink.hsvSaturation() < 40) {
        start = QColor(Qt::white);
        start.setAlphaF(ink.alphaF());
    }
    return readable(start, selection, font);
}

namespace {

// `widget`'s words in `ink`, in the shade that reads where they lie now.
void pick(QWidget* widget, const QColor& ink) {
    // A button's words lie on the face its style paints too, lit, held or
    // marked for the keyboard (a flat or raised-on-hover one shows what lies
    // around it at rest); a push button that paints a face at rest has them
    // on that face alone.
    std::vector<QColor> faces;
    bool faceAlone = false;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QColor under = InkOnFill::groundUnder(button, button->palette().color(QPalette::Window));
        faces = grounds(button, under);
        faces.erase(faces.begin());
        const auto* push = qobject_cast<QPushButton*>(button);
        faceAlone = push && !push->isFlat() && !faces.empty();
    }
    if (faceAlone) return show(widget, kit::readableShade(ink, faces, need(widget->font())));
    // Read over the whole widget, as a painter's text is: its words may lie
    // anywhere in it, over any spot of a gradient.
    std::vector<QColor> all = groundsIn(widget, QRectF(widget->rect()), Qt::transparent);
    all.insert(all.end(), faces.begin(), faces.end());
    show(widget, kit::readableShade(ink, all, need(widget->font())));
}

} // namespace

void keep(QWidget* widget, const QColor& ink) {
    if (!widget || !ink.isValid()) return;
    const QVariant was = widget->property(kIntended);
    if (!was.isValid()) widget->installEventFilter(&keeper());
    if (!was.isValid() || was.value<QColor>() != ink) widget->setProperty(kIntended, ink);
    pick(widget, ink);
}

void keepField(QWidget* field) {
    if (!field || fields().contains(field)) return;
    fields().insert(field);
    QObject::connect(field, &QObject::destroyed, &keeper(), [](QObject* gone) { fields().remove(gone); });
    field->installEventFilter(&keeper());
    refreshField(field);
}

void keepGlyphsReadable() {
    static QPointer<GlyphRule> rule;
    if (rule || !qApp) return;
    rule = new GlyphRule(qApp);
    qApp->installEventFilter(rule);
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->installEventFilter(&glyphKeeper());
}

void paintsOwnFaces(QWidget* control) {
    if (control) control->setProperty(kOwnFaces, true);
}

QColor intended(const QWidget* widget) {
    if (!widget) return {};
    const QVariant v = widget->property(kIntended);
    return v.isValid() ? v.value<QColor>() : QColor();
}

void refresh(QWidget* widget) {
    const QColor ink = intended(widget);
    if (ink.isValid()) pick(widget, ink);
}

QColor inRow(const QWidget* list, const QRectF& rect, const QColor& ink, const QFont& font,
             const QColor& rowFill, bool selected) {
    if (selected) return onSelection(ink, rowFill, font);
    const auto* view = qobject_cast<const QAbstractItemView*>(list);
    const QWidget* ground = view ? view->viewport() : list;
    return ground ? at(ground, rect, ink, font, rowFill) : ink;
}

QColor placeholder(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor button = palette.color(QPalette::Active, QPalette::Button);
    // Each step moves the ink away from the grounds' side (they are all light
    // or all dark), so it keeps the contrast it had on the grounds before.
    QColor ink = Design::blended(Design::secondary(palette), base);
    for (const QColor& ground : {base, button, button.lighter(130)})
        ink = kit::readableShade(ink, ground, kit::ShadeNeed::hint);
    return ink;
}

namespace {

// Sets the application palette's placeholder colour, and again whenever the
// palette changes; a palette that already has it changes nothing.
class PlaceholderRule : public QObject {
public:
    using QObject::QObject;

    static void apply() {
        QPalette palette = QGuiApplication::palette();
        const QColor wanted = placeholder(palette);
        if (palette.color(QPalette::Active, QPalette::PlaceholderText) == wanted &&
            palette.color(QPalette::Inactive, QPalette::PlaceholderText) == wanted)
            return;
        for (auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::PlaceholderText, wanted);
        QGuiApplication::setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) apply();
        return false;
    }
};

} // namespace

void keepPlaceholdersReadable() {
    static QPointer<PlaceholderRule> rule;
    if (rule || !qApp) return;
    rule = new PlaceholderRule(qApp);
    qApp->installEventFilter(rule);
    PlaceholderRule::apply();
}

} // namespace vitrel::kit::TextInk
