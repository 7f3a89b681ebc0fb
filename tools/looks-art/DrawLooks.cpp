// Draws the default icon set (16 px PNG with alpha) and the default emoticon scheme (18 px
// bitmaps on white), and writes their icondef.xml files. Run through make-looks-art.sh.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&)>;

// Renders one picture. It makes a size × size premultiplied ARGB image cleared to transparent, so
// every pixel the drawing leaves alone keeps alpha 0. It then hands an antialiased painter to
// draw. Drawings work in this image's pixels: 0..16 for an icon and 0..18 for a face.
QImage Render(int size, const Draw& draw) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  draw(p);
  // The painter is ended before the image is returned, so all painting has reached the pixels and
  // no painter is still bound to the image when it leaves the function.
  p.end();
  return image;
}

// Every stroke in this file goes through this pen. Round caps and joins keep the short line ends
// and polyline corners of the small art from showing square corners. Width is in image pixels.
QPen Pen(QColor colour, double width = 1.0) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Draws a filled circle with an outline centred on r's edge, so the outline reaches half its width
// outside r. With kDisc (1.5..14.5) and width 1 the ink spans 1..15, inside a 16 px icon.
void Disc(QPainter& p, QRectF r, QColor fill, QColor outline, double width = 1.0) {
  p.setPen(Pen(outline, width));
  p.setBrush(fill);
  p.drawEllipse(r);
}

// Draws text centred both ways in r at a size in pixels rather than points, so the glyph size is
// fixed in image pixels. It replaces whatever pen the caller had set with a plain pen of this
// colour.
void Glyph(QPainter& p, QRectF r, const QString& text, QColor colour, int pixelSize, bool bold = true) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, text);
}

// Gives the outline shade for a fill. QColor::darker with factor 170 divides the brightness by
// 1.7, so a value of 214 becomes about 125 and the hue stays.
QColor Darker(QColor c) { return c.darker(170); }

// Presence discs share size and outline; colour and the mark inside tell them apart.
const QRectF kDisc(1.5, 1.5, 13, 13);

void ClockHands(QPainter& p, QColor colour) {
  p.setPen(Pen(colour, 1.6));
  p.drawLine(QPointF(8, 8), QPointF(8, 4.2));
  p.drawLine(QPointF(8, 8), QPointF(10.8, 9.6));
}

// Draws a head and shoulders, and dx shifts the whole figure sideways. The shoulder curve is a
// cubic from (1.5, 15) to (11.5, 15) with both control points at y 9.5. Its top is therefore at 15
// + 0.75 × (9.5 − 15) = 10.875, below the head, which spans y 2..8.4.
void Person(QPainter& p, QColor colour, double dx = 0) {
  p.setPen(Pen(Darker(colour), 1));
  p.setBrush(colour);
  QPainterPath body;
  body.moveTo(1.5 + dx, 15);
  body.cubicTo(1.5 + dx, 9.5, 11.5 + dx, 9.5, 11.5 + dx, 15);
  body.closeSubpath();
  p.drawPath(body);
  p.drawEllipse(QRectF(3.8 + dx, 2, 6.4, 6.4));
}

// Selects which white mark Badge draws on its disc.
enum class Mark { Check, Cross, Minus, Plus, Question };

// A small round badge in the lower right corner.
void Badge(QPainter& p, QColor fill, Mark mark) {
  // The 7 px disc spans 8.5..15.5, so its centre is (12, 12), the point c that every stroked mark
  // below is placed around.
  Disc(p, QRectF(8.5, 8.5, 7, 7), fill, Darker(fill));
  p.setPen(Pen(Qt::white, 1.5));
  // No brush, so the three-point check polyline is only stroked and never filled as a polygon.
  p.setBrush(Qt::NoBrush);
  const QPointF c(12, 12);
  // Cross arms reach ±1.7 on both axes and plus and minus arms reach ±2 from c. With the 1.5 px
  // round pen they stay inside the badge's 3.5 px radius.
  switch (mark) {
    case Mark::Check:
      p.drawPolyline(QPolygonF({QPointF(10, 12), QPointF(11.5, 13.6), QPointF(14, 10.5)}));
      break;
    case Mark::Cross:
      p.drawLine(c + QPointF(-1.7, -1.7), c + QPointF(1.7, 1.7));
      p.drawLine(c + QPointF(-1.7, 1.7), c + QPointF(1.7, -1.7));
      break;
    case Mark::Minus:
      p.drawLine(c + QPointF(-2, 0), c + QPointF(2, 0));
      break;
    case Mark::Plus:
      p.drawLine(c + QPointF(-2, 0), c + QPointF(2, 0));
      p.drawLine(c + QPointF(0, -2), c + QPointF(0, 2));
      break;
    case Mark::Question:
      // The question mark is drawn as 7 px text in the badge's own rectangle instead of as
      // strokes, and Glyph centres it there.
      Glyph(p, QRectF(8.5, 8.5, 7, 7), QStringLiteral("?"), Qt::white, 7);
      break;
  }
}

void Padlock(QPainter& p, QRectF body, QColor fill, bool open) {
  const double w = body.width();
  p.setPen(Pen(QColor(0x55, 0x55, 0x55), 1.6));
  p.setBrush(Qt::NoBrush);
  QPainterPath shackle;
  const double left = body.left() + w * 0.22, right = body.right() - w * 0.22;
  const double lift = open ? 2.5 : 0;
  shackle.moveTo(left, body.top() - (open ? lift : 0) + (open ? 0 : 0));
  if (open) shackle.moveTo(left, body.top() - lift + 0.5);
  shackle.lineTo(left, body.top() - w * 0.3 - lift);
  // arcTo starts at 180° and sweeps −180°, tracing the upper half of the rectangle's circle from
  // the left leg over to the right leg. The rectangle is placed so the circle's centre sits level
  // with the top of the straight part.
  shackle.arcTo(QRectF(left, body.top() - w * 0.3 - lift - (right - left) / 2, right - left, right - left), 180, -180);
  // For an open lock the right leg stops lift + 1.5 = 4 px above the body, leaving the gap that
  // shows it open. For a closed lock it runs down to the body's top.
  shackle.lineTo(right, body.top() - (open ? lift + 1.5 : 0));
  p.drawPath(shackle);
  // The shackle is painted before the body, so the body covers the leg ends where they meet it.
  p.setPen(Pen(Darker(fill), 1));
  p.setBrush(fill);
  p.drawRoundedRect(body, 1.2, 1.2);
  p.setPen(Pen(Darker(fill), 1.4));
  // Draws the keyhole as a short vertical stroke from 1 px above to 1.2 px below the body's
  // centre.
  p.drawLine(QPointF(body.center().x(), body.center().y() - 1), QPointF(body.center().x(), body.center().y() + 1.2));
}

// The two prongs at x 5.5 and 10.5 are drawn first, so the body drawn after covers their lower
// ends at y 5.
void Plug(QPainter& p, QColor fill) {
  p.setPen(Pen(QColor(0x60, 0x60, 0x60), 1.4));
  p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 5));
  p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 5));
  p.setPen(Pen(Darker(fill), 1));
  p.setBrush(fill);
  QPainterPath body;
  body.moveTo(3, 5);
  body.lineTo(13, 5);
  body.lineTo(13, 8);
  // Two cubics round the bottom, from (13, 8) to the point (8, 12) and back up to (3, 8). The
  // cable then leaves that point down to y 15.
  body.cubicTo(13, 11, 10.5, 12, 8, 12);
  body.cubicTo(5.5, 12, 3, 11, 3, 8);
  body.closeSubpath();
  p.drawPath(body);
  p.setPen(Pen(QColor(0x40, 0x40, 0x40), 1.6));
  p.drawLine(QPointF(8, 12), QPointF(8, 15));
}

// The flap lines run from both top corners to a point 1 px below the centre of r.
void Envelope(QPainter& p, QRectF r, QColor paper, QColor line) {
  p.setPen(Pen(line, 1));
  p.setBrush(paper);
  p.drawRect(r);
  p.drawPolyline(QPolygonF({r.topLeft(), QPointF(r.center().x(), r.center().y() + 1), r.topRight()}));
}

// Draws a rounded box with a small triangular tail at a bottom corner. tailLeft picks the corner,
// and x is 3 px in from that side. The tail's base (x ± 1.5 at bottom − 1) lies inside the box and
// its tip 3 px below it. united() merges both shapes into one outline, so no seam is stroked where
// they overlap.
void Bubble(QPainter& p, QRectF r, QColor fill, bool tailLeft) {
  QPainterPath path;
  path.addRoundedRect(r, 3, 3);
  QPainterPath tail;
  const double x = tailLeft ? r.left() + 3 : r.right() - 3;
  tail.moveTo(x - 1.5, r.bottom() - 1);
  tail.lineTo(tailLeft ? r.left() + 1 : r.right() - 1, r.bottom() + 3);
  tail.lineTo(x + 1.5, r.bottom() - 1);
  tail.closeSubpath();
  p.setPen(Pen(Darker(fill), 1));
  p.setBrush(fill);
  p.drawPath(path.united(tail));
}

// Draws a page with its top right corner cut off. The outline goes diagonally from (10, 1.5) to
// (13, 4.5), and the polyline drawn after it adds the fold.
void Document(QPainter& p, QColor paper) {
  QPainterPath page;
  page.moveTo(3, 1.5);
  page.lineTo(10, 1.5);
  page.lineTo(13, 4.5);
  page.lineTo(13, 14.5);
  page.lineTo(3, 14.5);
  page.closeSubpath();
  p.setPen(Pen(QColor(0x70, 0x70, 0x70), 1));
  p.setBrush(paper);
  p.drawPath(page);
  p.drawPolyline(QPolygonF({QPointF(10, 1.5), QPointF(10, 4.5), QPointF(13, 4.5)}));
}

// Draws a line with two head strokes at its tip. angle is the shaft direction, and each head
// stroke runs back from the tip by 4 px at ±0.6 rad. From (2, 8) to (13, 8) the angle is 0, so the
// strokes end at about (9.70, 5.74) and (9.70, 10.26).
void Arrow(QPainter& p, QPointF from, QPointF to, QColor colour, double width = 2.2) {
  p.setPen(Pen(colour, width));
  p.drawLine(from, to);
  const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
  const double head = 4;
  for (double side : {-0.6, 0.6})
    p.drawLine(to, to - QPointF(std::cos(angle + side) * head, std::sin(angle + side) * head));
}

// Fills the polygon with fill and outlines it in the darker shade; drawPolygon closes it from the
// last point back to the first.
void Triangle(QPainter& p, QPolygonF points, QColor fill) {
  p.setPen(Pen(Darker(fill), 1));
  p.setBrush(fill);
  p.drawPolygon(points);
}

// Draws a rounded square with centred text. Callers pass a smaller pixelSize for wider text, such
// as 9 for "Y!".
void Tile(QPainter& p, QColor fill, const QString& text, QColor ink, int pixelSize = 10) {
  p.setPen(Pen(Darker(fill), 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  Glyph(p, QRectF(1, 1.5, 14, 13), text, ink, pixelSize);
}

// Draws four 6 px squares on a 7 px step. i % 2 picks the column and i / 2 the row, so a is top
// left, b top right, c bottom left and d bottom right; d sits at (8.5, 8.5).
void Grid(QPainter& p, QColor a, QColor b, QColor c, QColor d) {
  const QColor colours[] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) {
    p.setPen(Pen(Darker(colours[i]), 1));
    p.setBrush(colours[i]);
    p.drawRoundedRect(QRectF(1.5 + (i % 2) * 7, 1.5 + (i / 2) * 7, 6, 6), 1.2, 1.2);
  }
}

// Draws a handset with a screen and a 2 × 3 keypad. Keys are 1.3 px wide, 1.8 px apart within a
// row and 2.2 px between rows, starting at (5.5, 9.5). The pen is cleared first, so the screen and
// keys have no outline.
void Phone(QPainter& p, QColor body, QColor screen) {
  p.setPen(Pen(Darker(body), 1));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(4, 0.5, 8, 15), 1.8, 1.8);
  p.setPen(Qt::NoPen);
  p.setBrush(screen);
  p.drawRect(QRectF(5.5, 2.5, 5, 5));
  p.setBrush(QColor(0xDD, 0xDD, 0xDD));
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) p.drawRect(QRectF(5.5 + col * 1.8, 9.5 + row * 2.2, 1.3, 1.3));
}

// The icons of the default set: ID (or "service"), file, drawing, service types.
struct IconArt {
  // Holds the value of the icon's type attribute: an ID such as "Kestrum.Icon.Online", "service"
  // for service icons, or a plain glyph name such as "groupopen".
  QString type;
  // Holds the PNG file name inside the set folder; the same name is written as the graphic
  // element.
  QString file;
  // Paints the icon; Render calls it once with a fresh 16 px image.
  Draw draw;
  // Gives one id element per entry. It is empty for every non-service icon, and the default lets
  // those entries use three-element initialisers.
  QStringList services = {};
};

// Builds the list that WriteIconSet renders and lists in this order. The lambdas capture the
// colours by value because they run after this function has returned and its locals are gone.
std::vector<IconArt> IconSetArt() {
  const QColor green(0x2E, 0xB8, 0x2E), yellow(0xF5, 0xC4, 0x00), red(0xD6, 0x28, 0x28), blue(0x2F, 0x7F, 0xE0);
  const QColor grey(0x8C, 0x8C, 0x8C), gold(0xE8, 0xB0, 0x20), person(0x4A, 0x86, 0xC8);
  std::vector<IconArt> art = {
      {"Kestrum.Icon.Online", "online.png", [=](QPainter& p) { Disc(p, kDisc, green, Darker(green)); }},
      {"Kestrum.Icon.Chat", "chat.png",
       [=](QPainter& p) {
         // Draws a speech bubble holding three white dots 3.2 px apart, starting at x 4.8, on y
         // 6.8.
         Bubble(p, QRectF(1.5, 2, 13, 9.5), QColor(0x3C, 0xA0, 0xF0), true);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(4.8 + i * 3.2, 6.8), 1.1, 1.1);
       }},
      {"Kestrum.Icon.Away", "away.png",
       [=](QPainter& p) {
         Disc(p, kDisc, yellow, Darker(yellow));
         ClockHands(p, QColor(0x50, 0x40, 0x00));
       }},
      {"Kestrum.Icon.XA", "xa.png",
       [=](QPainter& p) {
         const QColor brown(0xC8, 0x64, 0x1E);
         // Makes a crescent: kDisc minus a circle of diameter 11 shifted up and right, which
         // leaves the lower left rim.
         QPainterPath moon;
         moon.addEllipse(kDisc);
         QPainterPath bite;
         bite.addEllipse(QRectF(6, -0.5, 11, 11));
         p.setPen(Pen(Darker(brown), 1));
         p.setBrush(brown);
         p.drawPath(moon.subtracted(bite));
       }},
      {"Kestrum.Icon.DND", "dnd.png",
       [=](QPainter& p) {
         Disc(p, kDisc, red, Darker(red));
         p.setPen(Pen(Qt::white, 2.4));
         p.drawLine(QPointF(4.6, 8), QPointF(11.4, 8));
       }},
      {"Kestrum.Icon.Offline", "offline.png",
       [=](QPainter& p) { Disc(p, QRectF(2.5, 2.5, 11, 11), Qt::transparent, grey, 2.2); }},
      {"Kestrum.Icon.Invisible", "invisible.png",
       [=](QPainter& p) {
         // Draws a dashed ring whose fill has alpha 110, so whatever lies behind the icon shows
         // through it. The two small eyes are drawn after, with no pen.
         QPen pen = Pen(QColor(0x7A, 0x8C, 0xA0), 1.6);
         pen.setDashPattern({1.6, 1.4});
         p.setPen(pen);
         p.setBrush(QColor(0xDD, 0xE6, 0xF0, 110));
         p.drawEllipse(QRectF(2.2, 2.2, 11.6, 11.6));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0x5A, 0x6C, 0x80));
         p.drawEllipse(QPointF(6.2, 7), 1, 1.3);
         p.drawEllipse(QPointF(9.8, 7), 1, 1.3);
       }},
      {"Kestrum.Icon.Pending", "pending.png",
       [=](QPainter& p) {
         // Draws a light grey disc with a grey outline and a dark "?" centred in kDisc at 11 px.
         Disc(p, kDisc, QColor(0xD8, 0xD8, 0xD8), grey);
         Glyph(p, kDisc, QStringLiteral("?"), QColor(0x40, 0x40, 0x40), 11);
       }},
      {"Kestrum.Icon.NotInList", "notinlist.png",
       [=](QPainter& p) {
         Person(p, QColor(0xB0, 0xB0, 0xB0));
         Badge(p, QColor(0xE0, 0x9A, 0x10), Mark::Question);
       }},
      {"Kestrum.Icon.PresenceError", "presenceerror.png",
       [=](QPainter& p) {
         // Draws a warning triangle with its apex at (8, 1.5) and its base on y 14.5. The "!"
         // rectangle starts 3 px lower than the triangle, so the mark sits in its wider lower
         // part.
         Triangle(p, QPolygonF({QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)}), yellow);
         Glyph(p, QRectF(1, 4.5, 14, 10), QStringLiteral("!"), QColor(0x30, 0x30, 0x30), 10);
       }},
      {"Kestrum.Icon.Server", "server.png",
       [=](QPainter& p) {
         p.setPen(Pen(QColor(0x30, 0x30, 0x30), 1));
         p.setBrush(QColor(0x68, 0x70, 0x78));
         // Draws a tower body filling the height from 0.5 to 15.5, with three light slot lines and
         // a small green light near its lower right.
         p.drawRoundedRect(QRectF(3.5, 0.5, 9, 15), 1.2, 1.2);
         p.setPen(Pen(QColor(0xC8, 0xD0, 0xD8), 1.2));
         for (double y : {3.5, 6.0, 8.5}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
         Disc(p, QRectF(9, 11.5, 2.4, 2.4), QColor(0x40, 0xF0, 0x40), QColor(0x20, 0x80, 0x20), 0.6);
       }},
      {"Kestrum.Icon.Services", "services.png", [=](QPainter& p) { Grid(p, red, green, blue, yellow); }},
      {"Kestrum.Icon.ServiceOffline", "serviceoffline.png",
       [=](QPainter& p) {
         Grid(p, QColor(0xC0, 0xC0, 0xC0), QColor(0xA8, 0xA8, 0xA8), QColor(0xA8, 0xA8, 0xA8),
              QColor(0xC0, 0xC0, 0xC0));
       }},
      {"Kestrum.Icon.Authorising", "authorising.png",
       [=](QPainter& p) {
         // Draws a key: a round bow at the top left, a shaft along the diagonal to (14, 14.5) with
         // two short teeth across it, and a white hole in the bow.
         Disc(p, QRectF(1, 1.5, 7.5, 7.5), gold, Darker(gold), 1.2);
         p.setPen(Pen(Darker(gold), 2));
         p.drawLine(QPointF(7.3, 7.8), QPointF(14, 14.5));
         p.drawLine(QPointF(11.6, 12.1), QPointF(13.4, 10.3));
         p.drawLine(QPointF(13.3, 13.8), QPointF(14.8, 12.3));
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(4, 4.5), 1.2, 1.2);
       }},
      {"Kestrum.Icon.Roster", "roster.png",
       [=](QPainter& p) {
         // Draws a blue book with three white text lines and a light line near the left edge as
         // its spine.
         p.setPen(Pen(QColor(0x20, 0x40, 0x80), 1));
         p.setBrush(QColor(0x3A, 0x6E, 0xC0));
         p.drawRoundedRect(QRectF(2.5, 1, 11, 14), 1.5, 1.5);
         p.setPen(Pen(Qt::white, 1.2));
         for (double y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(6, y), QPointF(11.5, y));
         p.setPen(Pen(QColor(0xE8, 0xE8, 0xE8), 1.4));
         p.drawLine(QPointF(4, 1.5), QPointF(4, 14.5));
       }},
      {"Kestrum.Icon.Error", "error.png",
       [=](QPainter& p) {
         Disc(p, kDisc, red, Darker(red));
         p.setPen(Pen(Qt::white, 2.2));
         p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
         p.drawLine(QPointF(5.3, 10.7), QPointF(10.7, 5.3));
       }},
      {"Kestrum.Icon.Connect", "connect.png", [=](QPainter& p) { Plug(p, green); }},
      {"Kestrum.Icon.ConnectSSL", "connectssl.png",
       [=](QPainter& p) {
         // Draws the same plug as Connect, with a small closed padlock over its lower right
         // corner.
         Plug(p, green);
         Padlock(p, QRectF(8.5, 9.5, 7, 6), gold, false);
       }},
      {"Kestrum.Icon.Secure", "secure.png", [=](QPainter& p) { Padlock(p, QRectF(2.5, 7, 11, 8.5), gold, false); }},
      {"Kestrum.Icon.Insecure", "insecure.png",
       [=](QPainter& p) { Padlock(p, QRectF(2.5, 8, 11, 7.5), QColor(0xB8, 0xB8, 0xB8), true); }},
      // Events: the icon of an event is the icon whose ID is its type ID.
      {"Kestrum.Message", "message.png",
       [=](QPainter& p) { Envelope(p, QRectF(1.5, 3.5, 13, 9), Qt::white, QColor(0x2A, 0x5A, 0xA8)); }},
      {"Kestrum.ChatMsg", "chatmsg.png",
       [=](QPainter& p) {
         // The yellow bubble is drawn first, so the white one drawn after overlaps it and its tail
         // points the other way.
         Bubble(p, QRectF(5, 1.5, 10, 7), QColor(0xFF, 0xE8, 0x80), false);
         Bubble(p, QRectF(1, 5.5, 10, 7), Qt::white, true);
       }},
      {"Kestrum.SysMessage", "sysmessage.png",
       [=](QPainter& p) {
         Disc(p, kDisc, blue, Darker(blue));
         Glyph(p, kDisc, QStringLiteral("i"), Qt::white, 11);
       }},
      {"Kestrum.SubApproved", "subapproved.png",
       [=](QPainter& p) {
         Person(p, person);
         Badge(p, QColor(0x28, 0xA0, 0x28), Mark::Check);
       }},
      {"Kestrum.SubDenied", "subdenied.png",
       [=](QPainter& p) {
         Person(p, person);
         Badge(p, red, Mark::Minus);
       }},
      {"Kestrum.AuthRequest", "authrequest.png",
       [=](QPainter& p) {
         Person(p, person);
         Badge(p, QColor(0xE0, 0x9A, 0x10), Mark::Plus);
       }},
      {"Kestrum.FileTrans", "filetrans.png",
       [=](QPainter& p) {
         // Draws a white page with a green arrow pointing down across it.
         Document(p, Qt::white);
         Arrow(p, QPointF(8, 5), QPointF(8, 12.5), QColor(0x20, 0x90, 0x20), 2);
       }},
      {"Kestrum.Headline", "headline.png",
       [=](QPainter& p) {
         // Draws a paper sheet with a dark headline bar and three grey lines under it.
         p.setPen(Pen(QColor(0x60, 0x60, 0x60), 1));
         p.setBrush(QColor(0xF4, 0xF4, 0xEC));
         p.drawRect(QRectF(1.5, 2.5, 13, 11));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0x30, 0x30, 0x30));
         p.drawRect(QRectF(3, 4, 10, 2.2));
         p.setPen(Pen(QColor(0x80, 0x80, 0x80), 1));
         for (double y : {8.0, 10.0, 12.0}) p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
       }},
      {"Kestrum.SMS", "sms.png", [=](QPainter& p) { Phone(p, QColor(0x40, 0x48, 0x50), QColor(0x90, 0xD0, 0xF0)); }},
      {"Kestrum.App.Exception", "exception.png",
       [=](QPainter& p) {
         // Uses the same triangle as the presence error icon, but red with a white "!".
         Triangle(p, QPolygonF({QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)}), red);
         Glyph(p, QRectF(1, 4.5, 14, 10), QStringLiteral("!"), Qt::white, 10);
       }},
      // Tree, history and list glyphs.
      {"groupopen", "groupopen.png",
       [=](QPainter& p) {
         // The closed triangle points down here and right for the closed group; both share the
         // same grey.
         Triangle(p, QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11.5)}), QColor(0x50, 0x50, 0x50));
       }},
      {"groupclosed", "groupclosed.png",
       [=](QPainter& p) {
         Triangle(p, QPolygonF({QPointF(5, 3), QPointF(11.5, 8), QPointF(5, 13)}), QColor(0x50, 0x50, 0x50));
       }},
      {"historyfrom", "historyfrom.png",
       [=](QPainter& p) { Arrow(p, QPointF(14, 8), QPointF(3, 8), QColor(0x20, 0x90, 0x20), 2.4); }},
      {"historyto", "historyto.png",
       [=](QPainter& p) { Arrow(p, QPointF(2, 8), QPointF(13, 8), QColor(0x20, 0x60, 0xC8), 2.4); }},
      {"listup", "listup.png",
       [=](QPainter& p) {
         // The up and down chevrons are mirror images across y 8, each spanning x 3..13.
         p.setPen(Pen(QColor(0x33, 0x66, 0x99), 2.4));
         p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(8, 5), QPointF(13, 11)}));
       }},
      {"listdown", "listdown.png",
       [=](QPainter& p) {
         p.setPen(Pen(QColor(0x33, 0x66, 0x99), 2.4));
         p.drawPolyline(QPolygonF({QPointF(3, 5), QPointF(8, 11), QPointF(13, 5)}));
       }},
      {"el_services", "el_services.png",
       [=](QPainter& p) {
         Disc(p, kDisc, QColor(0x9C, 0xD0, 0xF4), QColor(0x20, 0x60, 0xA0));
         p.setPen(Pen(QColor(0x20, 0x60, 0xA0), 0.9));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(5, 1.5, 6, 13));
         p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
         p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
         p.drawLine(QPointF(2.8, 4.8), QPointF(13.2, 4.8));
         p.drawLine(QPointF(2.8, 11.2), QPointF(13.2, 11.2));
       }},
  };

  // Service icons, by the service types a server announces.
  const std::vector<IconArt> services = {
      {"service",
       "svc-icq.png",
       [=](QPainter& p) {
         // Places six discs on a circle of radius 4.2 around (8, 8), one every 60° (i × π/3). Each
         // disc is 5.2 wide, so the −2.6 puts its centre on the circle. The red centre disc is
         // drawn last, over their inner edges.
         for (int i = 0; i < 6; ++i) {
           const double a = i * M_PI / 3;
           Disc(p, QRectF(8 + 4.2 * std::cos(a) - 2.6, 8 + 4.2 * std::sin(a) - 2.6, 5.2, 5.2), QColor(0x3C, 0xB8, 0x3C),
                QColor(0x1E, 0x6E, 0x1E), 0.8);
         }
         Disc(p, QRectF(5.6, 5.6, 4.8, 4.8), QColor(0xF0, 0x50, 0x30), QColor(0xA0, 0x30, 0x10), 0.8);
       },
       {"icq"}},
      {"service", "svc-aim.png", [=](QPainter& p) { Tile(p, QColor(0xF8, 0xD8, 0x20), "A", Qt::black); }, {"aim"}},
      {"service",
       "svc-msn.png",
       [=](QPainter& p) { Tile(p, QColor(0x30, 0x90, 0xD8), "M", Qt::white); },
       {"msn", "hotmail"}},
      {"service",
       "svc-yahoo.png",
       [=](QPainter& p) { Tile(p, QColor(0x72, 0x20, 0xA8), "Y!", Qt::white, 9); },
       {"yahoo"}},
      {"service",
       "svc-irc.png",
       [=](QPainter& p) { Tile(p, QColor(0x40, 0x40, 0x48), "#", QColor(0x80, 0xF0, 0x80)); },
       {"irc"}},
      {"service",
       "svc-sms.png",
       [=](QPainter& p) { Phone(p, QColor(0x20, 0x70, 0x40), QColor(0xC8, 0xF0, 0x90)); },
       {"sms", "pager"}},
      {"service",
       "svc-jud.png",
       [=](QPainter& p) {
         // Draws a lens disc in the top left with a thick handle running down to (14, 14).
         Disc(p, QRectF(1.5, 1.5, 9, 9), QColor(0xE0, 0xF0, 0xFF), QColor(0x30, 0x30, 0x30), 1.6);
         p.setPen(Pen(QColor(0x60, 0x40, 0x20), 2.6));
         p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
       },
       {"jud", "user", "directory"}},
      {"service",
       "svc-conference.png",
       [=](QPainter& p) {
         // Draws two smaller figures at scale 0.72. The first body spans x 1.5..11.5, which
         // becomes 1.08..8.28; the second, with dx 10, spans 11.5..21.5, which becomes
         // 8.28..15.48. They therefore stand side by side within 16 px.
         p.scale(0.72, 0.72);
         Person(p, QColor(0x90, 0xB8, 0xE0), 0);
         Person(p, QColor(0x90, 0xB8, 0xE0), 10);
         // resetTransform drops the scale before the front figure gets its own transform. With
         // translate (2.5, 3) and scale 0.8, its body spans 2.5 + 0.8 × 2.5 = 4.5 to 12.5, and its
         // base lands at 3 + 0.8 × 15 = 15.
         p.resetTransform();
         p.translate(2.5, 3);
         p.scale(0.8, 0.8);
         Person(p, QColor(0x4A, 0x86, 0xC8), 1);
       },
       {"conference", "public", "private", "text", "muc", "groupchat"}},
      {"service",
       "svc-email.png",
       [=](QPainter& p) {
         // Draws a pale envelope with a red "@" placed over its lower right half.
         Envelope(p, QRectF(1.5, 3.5, 13, 9), QColor(0xFF, 0xF4, 0xD0), QColor(0x90, 0x60, 0x10));
         Glyph(p, QRectF(6, 7, 10, 9), "@", QColor(0xC0, 0x20, 0x20), 8);
       },
       {"smtp", "email", "mail"}},
      {"service",
       "svc-gadugadu.png",
       [=](QPainter& p) { Tile(p, QColor(0xF0, 0x8C, 0x18), "G", Qt::white); },
       {"x-gadugadu", "gadu-gadu", "gg"}},
      {"service",
       "svc-rss.png",
       [=](QPainter& p) {
         p.setPen(Pen(QColor(0xA0, 0x50, 0x00), 1));
         p.setBrush(QColor(0xF4, 0x8C, 0x1C));
         p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
         p.setPen(Pen(Qt::white, 1.7));
         p.setBrush(Qt::NoBrush);
         // drawArc takes angles in sixteenths of a degree, so 0 to 90 × 16 is a quarter arc from
         // the right edge up to the top. Both circles are centred at (6, 11), with radii 7.5 and
         // 4.5, so the arcs ring the dot near (5, 11.5).
         p.drawArc(QRectF(-1.5, 3.5, 15, 15), 0 * 16, 90 * 16);
         p.drawArc(QRectF(1.5, 6.5, 9, 9), 0 * 16, 90 * 16);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(5, 11.5), 1.4, 1.4);
       },
       {"rss", "headline", "news"}},
      {"service",
       "svc-weather.png",
       [=](QPainter& p) {
         // The sun is drawn first, so the cloud drawn after covers its lower right part.
         Disc(p, QRectF(1, 1, 9, 9), QColor(0xFF, 0xD0, 0x20), QColor(0xD0, 0x90, 0x00));
         p.setPen(Pen(QColor(0x80, 0x88, 0x98), 1));
         p.setBrush(Qt::white);
         QPainterPath cloud;
         cloud.addEllipse(QRectF(4, 8, 6, 6));
         cloud.addEllipse(QRectF(8, 6.5, 6.5, 7));
         cloud.addRoundedRect(QRectF(3, 10.5, 12.5, 4.5), 2, 2);
         // simplified() merges the overlapping ellipses and rectangle into one outline, so the pen
         // strokes only the cloud's outer edge and no lines inside it.
         p.drawPath(cloud.simplified());
       },
       {"weather"}},
      {"service",
       "svc-jabber.png",
       [=](QPainter& p) { Tile(p, QColor(0x28, 0x98, 0x90), "J", Qt::white); },
       {"jabber", "x-jabber", "xmpp"}},
  };
  // Appends the service icons after all the others, so they come last in icondef.xml.
  art.insert(art.end(), services.begin(), services.end());
  return art;
}

// Emoticons: 18 px faces, drawn on white (they end up as bitmaps in rich text anyway).
constexpr int kFace = 18;
// Holds the face fill, face outline and feature ink shared by the emoticon helpers.
const QColor kFaceFill(0xFF, 0xD8, 0x3C), kFaceLine(0x9A, 0x6A, 0x00), kInk(0x40, 0x28, 0x00);

// Draws a 16 px face at offset 1. With the 1.1 px pen its ink spans about 0.45..17.55, inside the
// 18 px image.
void Face(QPainter& p, QColor fill = kFaceFill) { Disc(p, QRectF(1, 1, 16, 16), fill, kFaceLine, 1.1); }

// The left eye is always an ellipse at (5.5, 5.5). winkRight replaces the right eye with a short
// horizontal line at y 7.2.
void Eyes(QPainter& p, bool winkRight = false) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QRectF(5.5, 5.5, 2, 3));
  if (winkRight) {
    p.setPen(Pen(kInk, 1.2));
    p.drawLine(QPointF(10, 7.2), QPointF(12.8, 7.2));
  } else {
    p.drawEllipse(QRectF(10.5, 5.5, 2, 3));
  }
}

// Draws a mouth from (5, 11) to (13, 11) with its control point depth below the ends. A
// quadratic's middle lies half that far down, so depth 3 gives a lowest point at y 12.5 and depth
// 2 one at y 12.
void Smile(QPainter& p, double depth = 3) {
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath m;
  m.moveTo(5, 11);
  m.quadTo(9, 11 + depth, 13, 11);
  p.drawPath(m);
}

// The control point is 3 px above the ends, so the middle of the curve peaks at y 12.
void Frown(QPainter& p) {
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath m;
  m.moveTo(5.5, 13.5);
  m.quadTo(9, 10.5, 12.5, 13.5);
  p.drawPath(m);
}

// Draws a heart from two cubics. Each runs from the bottom point (r's bottom centre) around one
// lobe to the notch at 28 % of the height. The control points reach 10 % beyond r's sides so the
// lobes fill its width.
void Heart(QPainter& p, QRectF r, QColor fill) {
  QPainterPath h;
  const double x = r.x(), y = r.y(), w = r.width(), hh = r.height();
  h.moveTo(x + w / 2, y + hh);
  h.cubicTo(x - w * 0.1, y + hh * 0.55, x + w * 0.05, y - hh * 0.05, x + w / 2, y + hh * 0.28);
  h.cubicTo(x + w * 0.95, y - hh * 0.05, x + w * 1.1, y + hh * 0.55, x + w / 2, y + hh);
  p.setPen(Pen(Darker(fill), 1));
  p.setBrush(fill);
  p.drawPath(h);
}

// Draws thumbs down as the same picture turned half a turn: translate then rotate 180° maps (x, y)
// to (18 − x, 18 − y). The transform stays on the painter, which Render discards after this call.
void Thumb(QPainter& p, bool up) {
  if (!up) {
    p.translate(kFace, kFace);
    p.rotate(180);
  }
  p.setPen(Pen(kFaceLine, 1));
  p.setBrush(kFaceFill);
  QPainterPath hand;
  // Draws the palm and raised thumb as two rounded rectangles merged by simplified() into one
  // outline. The blue cuff is drawn over the palm's left edge afterwards.
  hand.addRoundedRect(QRectF(5, 8, 9, 8), 2, 2);
  hand.addRoundedRect(QRectF(6.5, 2, 3.5, 8), 1.7, 1.7);
  p.drawPath(hand.simplified());
  p.setBrush(QColor(0x3A, 0x6E, 0xC0));
  p.drawRect(QRectF(2, 8.5, 3, 7.5));
}

struct EmoticonArt {
  // Holds the BMP file name inside the scheme folder; the same name is written as the graphic
  // element.
  QString file;
  QStringList texts;  // the first is the default
  // Paints the face into a transparent 18 px image, which WriteEmoticons then lays over white.
  Draw draw;
};

// Builds the list that WriteEmoticons writes in this order. These lambdas capture nothing and use
// only the file-scope colours.
std::vector<EmoticonArt> EmoticonArtList() {
  // Order matters: a text is replaced before the ones after it, so a text that contains
  // another (">:-)" contains ":-)") comes first.
  return {
      {"grin.bmp",
       {":-D", ":D"},
       [](QPainter& p) {
         // Draws a grin: an open white mouth whose flat top at y 10 curves down to y 15.
         Face(p);
         Eyes(p);
         p.setPen(Pen(kInk, 1));
         p.setBrush(Qt::white);
         QPainterPath m;
         m.moveTo(4.5, 10);
         m.lineTo(13.5, 10);
         m.quadTo(13, 15, 9, 15);
         m.quadTo(5, 15, 4.5, 10);
         p.drawPath(m);
       }},
      {"laugh.bmp",
       {":-))", ":))"},
       [](QPainter& p) {
         Face(p);
         p.setPen(Pen(kInk, 1.3));
         p.setBrush(Qt::NoBrush);
         // Draws squinting eyes as two chevrons pointing in towards the nose, over a dark red open
         // mouth.
         p.drawPolyline(QPolygonF({QPointF(5, 5.5), QPointF(7.5, 7), QPointF(5, 8.5)}));
         p.drawPolyline(QPolygonF({QPointF(13, 5.5), QPointF(10.5, 7), QPointF(13, 8.5)}));
         p.setBrush(QColor(0xA0, 0x20, 0x20));
         QPainterPath m;
         m.moveTo(5, 10);
         m.lineTo(13, 10);
         m.quadTo(13, 15.5, 9, 15.5);
         m.quadTo(5, 15.5, 5, 10);
         p.drawPath(m);
       }},
      {"wink.bmp",
       {";-)", ";)"},
       [](QPainter& p) {
         Face(p);
         Eyes(p, true);
         Smile(p);
       }},
      {"tongue.bmp",
       {":-P", ":P", ":-p", ":p"},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         // Draws a flat mouth line with a pink rounded tongue hanging below it from y 11.
         p.setPen(Pen(kInk, 1.3));
         p.drawLine(QPointF(5, 11), QPointF(13, 11));
         p.setPen(Pen(QColor(0xB0, 0x30, 0x40), 1));
         p.setBrush(QColor(0xF0, 0x70, 0x80));
         p.drawRoundedRect(QRectF(7.5, 11, 4, 4.5), 2, 2);
       }},
      {"surprised.bmp",
       {":-O", ":O", ":-o", ":o"},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         p.setPen(Pen(kInk, 1.2));
         p.setBrush(QColor(0x70, 0x20, 0x10));
         p.drawEllipse(QRectF(7, 10, 4, 5));
       }},
      {"angel.bmp",
       {"O:-)", "O:)", "0:-)"},
       [](QPainter& p) {
         Face(p, QColor(0xFF, 0xF0, 0xA0));
         Eyes(p);
         Smile(p, 2.5);
         p.setPen(Pen(QColor(0xE0, 0xA0, 0x00), 1.4));
         p.setBrush(Qt::NoBrush);
         // Draws a golden halo as a flat ellipse starting 0.3 px from the top, over a paler face.
         p.drawEllipse(QRectF(4, 0.3, 10, 3));
       }},
      {"devil.bmp",
       {">:-)", ">:)"},
       [](QPainter& p) {
         Face(p, QColor(0xE8, 0x40, 0x30));
         p.setPen(Pen(QColor(0x70, 0x10, 0x10), 1));
         p.setBrush(QColor(0xE8, 0x40, 0x30));
         // The horns are drawn after the face, so they cover its outline where they meet it.
         p.drawPolygon(QPolygonF({QPointF(3, 5), QPointF(2, 0.5), QPointF(6.5, 2.5)}));
         p.drawPolygon(QPolygonF({QPointF(15, 5), QPointF(16, 0.5), QPointF(11.5, 2.5)}));
         p.setPen(Pen(QColor(0x30, 0x00, 0x00), 1.3));
         p.drawLine(QPointF(5, 5.5), QPointF(8, 7));
         p.drawLine(QPointF(13, 5.5), QPointF(10, 7));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0x30, 0x00, 0x00));
         p.drawEllipse(QRectF(6, 7, 1.8, 1.8));
         p.drawEllipse(QRectF(10.2, 7, 1.8, 1.8));
         p.setPen(Pen(QColor(0x30, 0x00, 0x00), 1.3));
         p.setBrush(Qt::NoBrush);
         QPainterPath m;
         m.moveTo(5, 11);
         m.quadTo(9, 14.5, 13, 11);
         p.drawPath(m);
       }},
      {"angry.bmp",
       {">:-(", ">:(", "X-("},
       [](QPainter& p) {
         Face(p, QColor(0xF4, 0x8C, 0x3C));
         p.setPen(Pen(kInk, 1.4));
         // Draws slanted brows above small round eyes and a frown on an orange face.
         p.drawLine(QPointF(4.5, 5), QPointF(8, 6.8));
         p.drawLine(QPointF(13.5, 5), QPointF(10, 6.8));
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         p.drawEllipse(QRectF(5.5, 7, 2, 2));
         p.drawEllipse(QRectF(10.5, 7, 2, 2));
         Frown(p);
       }},
      {"cry.bmp",
       {":'(", ":'-("},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         Frown(p);
         p.setPen(Pen(QColor(0x30, 0x80, 0xE0), 1));
         p.setBrush(QColor(0x80, 0xC0, 0xFF));
         QPainterPath tear;
         // Draws a blue tear below the left eye, traced as two quadratics from (5.5, 9) down and
         // back.
         tear.moveTo(5.5, 9);
         tear.quadTo(3.5, 12, 5.5, 12.5);
         tear.quadTo(7.5, 12, 5.5, 9);
         p.drawPath(tear);
       }},
      {"smile.bmp",
       {":-)", ":)"},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         Smile(p);
       }},
      {"sad.bmp",
       {":-(", ":("},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         Frown(p);
       }},
      {"cool.bmp",
       {"8-)", "B-)"},
       [](QPainter& p) {
         Face(p);
         p.setPen(Pen(Qt::black, 1));
         p.setBrush(QColor(0x20, 0x20, 0x28));
         // Draws two dark lenses joined by a short bridge at y 6.
         p.drawRoundedRect(QRectF(3.5, 5, 4.8, 3.5), 1.2, 1.2);
         p.drawRoundedRect(QRectF(9.7, 5, 4.8, 3.5), 1.2, 1.2);
         p.drawLine(QPointF(8.3, 6), QPointF(9.7, 6));
         Smile(p, 2);
       }},
      {"confused.bmp",
       {":-S", ":S"},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         p.setPen(Pen(kInk, 1.3));
         p.setBrush(Qt::NoBrush);
         QPainterPath m;
         m.moveTo(4.5, 12);
         // Draws a wavy mouth as two cubics, each dipping up then down between x 4.5 and 13.5.
         m.cubicTo(6.5, 10, 7.5, 14, 9, 12);
         m.cubicTo(10.5, 10, 11.5, 14, 13.5, 12);
         p.drawPath(m);
       }},
      {"neutral.bmp",
       {":-|", ":|"},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         p.setPen(Pen(kInk, 1.4));
         p.drawLine(QPointF(5.5, 12), QPointF(12.5, 12));
       }},
      {"kiss.bmp",
       {":-*", ":*"},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         p.setPen(Pen(QColor(0xB0, 0x10, 0x30), 1));
         p.setBrush(QColor(0xE8, 0x30, 0x50));
         // Draws a red mouth, and a small heart at (12, 9, 5, 5) that ends at x 17, inside the
         // image.
         p.drawEllipse(QRectF(7, 10.5, 4, 3.5));
         Heart(p, QRectF(12, 9, 5, 5), QColor(0xE8, 0x30, 0x50));
       }},
      {"embarrassed.bmp",
       {":-[", ":["},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         p.setPen(Qt::NoPen);
         // Draws cheek blushes in a translucent colour (alpha 200), so the face shows slightly
         // through them.
         p.setBrush(QColor(0xF0, 0x70, 0x60, 200));
         p.drawEllipse(QRectF(2.5, 9, 3.5, 2.5));
         p.drawEllipse(QRectF(12, 9, 3.5, 2.5));
         p.setPen(Pen(kInk, 1.2));
         p.drawLine(QPointF(7, 12.5), QPointF(11, 12.5));
       }},
      {"skeptical.bmp",
       {":-/", ":-\\"},
       [](QPainter& p) {
         Face(p);
         Eyes(p);
         p.setPen(Pen(kInk, 1.4));
         p.drawLine(QPointF(5.5, 13), QPointF(12.5, 11));
       }},
      {"sleepy.bmp",
       {"|-)", "I-)"},
       [](QPainter& p) {
         Face(p);
         p.setPen(Pen(kInk, 1.2));
         p.drawLine(QPointF(5, 7.5), QPointF(8, 7.5));
         p.drawLine(QPointF(10, 7.5), QPointF(13, 7.5));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(7.5, 11, 3, 3));
         // The "z" rectangle starts at y −0.5, so part of it lies above the image and is clipped.
         Glyph(p, QRectF(11, -0.5, 7, 7), "z", QColor(0x30, 0x60, 0xC0), 7);
       }},
      {"sick.bmp",
       {":-&", ":&"},
       [](QPainter& p) {
         Face(p, QColor(0xB8, 0xD8, 0x60));
         Eyes(p);
         p.setPen(Pen(QColor(0x30, 0x50, 0x10), 1.3));
         p.setBrush(Qt::NoBrush);
         QPainterPath m;
         m.moveTo(5, 12);
         m.quadTo(7, 10.5, 9, 12);
         m.quadTo(11, 13.5, 13, 12);
         p.drawPath(m);
       }},
      {"rolleyes.bmp",
       {"8-|", "8|"},
       [](QPainter& p) {
         Face(p);
         p.setPen(Pen(kInk, 0.8));
         p.setBrush(Qt::white);
         // Draws white eyeballs with their pupils pushed to the top edge.
         p.drawEllipse(QRectF(4.5, 4.5, 4, 4.5));
         p.drawEllipse(QRectF(9.5, 4.5, 4, 4.5));
         p.setPen(Qt::NoPen);
         p.setBrush(kInk);
         p.drawEllipse(QRectF(5.7, 4.6, 1.8, 1.8));
         p.drawEllipse(QRectF(10.7, 4.6, 1.8, 1.8));
         p.setPen(Pen(kInk, 1.3));
         p.drawLine(QPointF(6, 12.5), QPointF(12, 12.5));
       }},
      {"brokenheart.bmp",
       {"</3"},
       [](QPainter& p) {
         Heart(p, QRectF(1.5, 2, 15, 14), QColor(0xC0, 0x20, 0x30));
         p.setPen(Pen(Qt::white, 1.4));
         // Draws a white zigzag down the middle of the heart as the crack.
         p.drawPolyline(QPolygonF({QPointF(9, 4.5), QPointF(7.5, 8), QPointF(10, 10), QPointF(8.5, 15)}));
       }},
      {"heart.bmp", {"<3", "(L)"}, [](QPainter& p) { Heart(p, QRectF(1.5, 2, 15, 14), QColor(0xE8, 0x20, 0x40)); }},
      {"thumbsup.bmp", {"(y)", "(Y)"}, [](QPainter& p) { Thumb(p, true); }},
      {"thumbsdown.bmp", {"(n)", "(N)"}, [](QPainter& p) { Thumb(p, false); }},
      {"coffee.bmp",
       {"(c)", "(C)"},
       [](QPainter& p) {
         // The handle ring is drawn first, so the mug drawn after covers its left half and only
         // the right part shows.
         p.setPen(Pen(QColor(0x50, 0x50, 0x50), 1.4));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(11.5, 7.5, 5, 5));
         p.setPen(Pen(QColor(0x50, 0x50, 0x50), 1));
         p.setBrush(Qt::white);
         p.drawRoundedRect(QRectF(2.5, 5.5, 10.5, 10), 2, 2);
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0x6A, 0x3A, 0x10));
         p.drawRect(QRectF(3.5, 6.5, 8.5, 2.2));
         p.setPen(Pen(QColor(0xA0, 0xA0, 0xA0), 1));
         p.drawLine(QPointF(6, 1), QPointF(6.5, 4));
         p.drawLine(QPointF(9, 1), QPointF(8.5, 4));
       }},
      {"rose.bmp",
       {"@}->--", "(F)"},
       [](QPainter& p) {
         // The stem and leaf are drawn first, so the bloom drawn after covers the top of the stem.
         p.setPen(Pen(QColor(0x20, 0x80, 0x20), 1.5));
         p.drawLine(QPointF(9, 9), QPointF(9, 17));
         p.setBrush(QColor(0x40, 0xB0, 0x40));
         p.setPen(Pen(QColor(0x20, 0x80, 0x20), 0.8));
         p.drawEllipse(QRectF(4, 11, 5, 3));
         Disc(p, QRectF(4, 1, 10, 9.5), QColor(0xE0, 0x20, 0x40), QColor(0x90, 0x10, 0x20));
         p.setPen(Pen(QColor(0x90, 0x10, 0x20), 1));
         p.setBrush(Qt::NoBrush);
         // The inner petal line is an arc starting at 30° and spanning 250°, again in sixteenths
         // of a degree.
         p.drawArc(QRectF(6.5, 3.5, 5, 4.5), 30 * 16, 250 * 16);
       }},
      {"star.bmp",
       {"(*)"},
       [](QPainter& p) {
         // Builds ten points that alternate between radius 8.2 (even i) and 3.6 (odd i), one every
         // 36° (π/5). They start at −π/2, straight up from the centre (9, 9.5), giving five tips
         // and the five notches between them.
         QPolygonF star;
         for (int i = 0; i < 10; ++i) {
           const double r = i % 2 ? 3.6 : 8.2, a = -M_PI / 2 + i * M_PI / 5;
           star << QPointF(9 + r * std::cos(a), 9.5 + r * std::sin(a));
         }
         p.setPen(Pen(QColor(0xC0, 0x80, 0x00), 1));
         p.setBrush(QColor(0xFF, 0xD0, 0x20));
         p.drawPolygon(star);
       }},
  };
}

// Escapes &, <, > and ", so texts such as "<3" or ">:-)" land in the XML as "&lt;3" and "&gt;:-)".
QString Escape(const QString& text) { return text.toHtmlEscaped(); }

// Replaces the file's contents with text as UTF-8, matching the encoding named in the XML
// declarations. It returns false only when the file cannot be opened for writing.
bool WriteText(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(text.toUtf8());
  return true;
}

// Saves each icon of IconSetArt as a 16 px PNG in folder and lists it in folder/icondef.xml. At
// the first picture that fails to save it returns false, and icondef.xml is not written.
bool WriteIconSet(const QString& folder) {
  QDir().mkpath(folder);
  QString xml;
  // Collects the XML in a string and writes it only after all pictures have been saved.
  QTextStream out(&xml);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<icondef>\n"
      << "  <name>Default</name>\n  <version>1.0</version>\n"
      << "  <description>Kestrum's own icons: presence, events, services and glyphs</description>\n";
  for (const IconArt& icon : IconSetArt()) {
    const QImage image = Render(16, icon.draw);
    // Saves as PNG, which keeps the alpha channel that Render produced.
    if (!image.save(folder + "/" + icon.file, "PNG")) return false;
    out << "  <icon type=\"" << Escape(icon.type) << "\">\n"
        << "    <graphic type=\"image/png\">" << Escape(icon.file) << "</graphic>\n";
    // Writes one id element per service type; other icons get none.
    for (const QString& id : icon.services) out << "    <id>" << Escape(id) << "</id>\n";
    out << "  </icon>\n";
  }
  out << "</icondef>\n";
  // QTextStream buffers its output, so flush moves everything into xml before the string is
  // written.
  out.flush();
  return WriteText(folder + "/icondef.xml", xml);
}

// Saves each emoticon as an 18 px BMP in folder and lists its texts and file in
// folder/icondef.xml. As with the icons, the first failed save returns false before icondef.xml is
// written.
bool WriteEmoticons(const QString& folder) {
  QDir().mkpath(folder);
  QString xml;
  QTextStream out(&xml);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<icondef>\n"
      << "  <name>Default</name>\n  <version>1.0</version>\n"
      << "  <description>Kestrum's own emoticons</description>\n"
      << "  <author>The Kestrum developers</author>\n  <creation>2026-12-13</creation>\n";
  for (const EmoticonArt& emoticon : EmoticonArtList()) {
    // Renders each face on transparent as usual, then paints it over a white RGB32 image. The
    // saved bitmap has no alpha, and antialiased edges blend into white.
    QImage image(kFace, kFace, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(0, 0, Render(kFace, emoticon.draw));
    p.end();
    if (!image.save(folder + "/" + emoticon.file, "BMP")) return false;
    out << "  <icon>\n";
    // Marks only the first text with default="true"; the texts keep their list order.
    for (qsizetype i = 0; i < emoticon.texts.size(); ++i)
      out << "    <text" << (i == 0 ? " default=\"true\"" : "") << ">" << Escape(emoticon.texts[i]) << "</text>\n";
    out << "    <graphic type=\"image/bmp\">" << Escape(emoticon.file) << "</graphic>\n  </icon>\n";
  }
  out << "</icondef>\n";
  out.flush();
  return WriteText(folder + "/icondef.xml", xml);
}

}  // namespace

int main(int argc, char** argv) {
  // QFont and text drawing on images need a QGuiApplication, so one is created before any picture
  // is drawn.
  QGuiApplication app(argc, argv);
  // Requires exactly one argument, the data folder; anything else prints usage and exits with code
  // 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  // Decodes the folder argument from the local 8-bit encoding, as the system passes it.
  const QString data = QString::fromLocal8Bit(argv[1]);
  // The || stops early, so emoticons are only written when the icon set succeeded. Either failure
  // exits with code 1.
  if (!WriteIconSet(data + "/Icons/Default") || !WriteEmoticons(data + "/Emoticons/Default")) {
    std::fprintf(stderr, "could not write the pictures\n");
    return 1;
  }
  return 0;
}
