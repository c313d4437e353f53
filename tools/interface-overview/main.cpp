// vexel-interface-overview: the "Interface Overview" PDF. One page per panel of the synth window (BROWSE,
// KNOBS, PATCH), each the program's own screenshot of that panel with numbered marks on its areas and
// controls and, under it, what each number is.
//
//   vexel-interface-overview --browse <png> --knobs <png> --patch <png> --out <file.pdf> [--pictures <folder>]
//
// --pictures also draws each page as interface-overview-<n>.png into the folder, to be looked at.
// The screenshots are the whole window at its fixed size (1170 by 609), as the launch test writes them;
// the marks sit at the controls' places in that window. tools/make-interface-overview runs it.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The two texts are string literals, so the plain pointers stay valid for the whole run; drawPage
// reads them as UTF-8. A mark carries no number of its own: its place in the page's list gives it.
struct Mark {
    QPoint at;          // in window pixels
    const char* name;
    const char* what;
};

// The option is the command line switch that names the page's screenshot, and main looks the file
// up by this exact text, so the two must be spelt alike. Adding or moving an entry in marks
// renumbers the ones after it on both the picture and the legend.
struct Page {
    const char* option;
    const char* title;
    const char* intro;
    std::vector<Mark> marks;
};

// Built on the first call and kept. The order here is the order of the PDF's pages, and main loads
// the screenshots in the same order and pairs them with the pages by index.
const std::vector<Page>& pages() {
    static const std::vector<Page> list = {
        {"--browse", "BROWSE: the library",
         "The library's patches and the factory presets. Double-click a row to play it.",
         {{{215, 8}, "Menu bar", "Vexel, File, Edit, Patch, Window and Help menus."},
          {{585, 12}, "Title", "The name of the working patch."},
          {{53, 46}, "Vexel", "The program's name."},
          {{222, 45}, "Panel buttons", "BROWSE, KNOBS and PATCH; Tab and Shift+Tab switch too."},
          {{358, 45}, "Save", "Saves the working patch over its library patch."},
          {{400, 45}, "Duplicate", "Saves the working patch as a new library patch."},
          {{442, 45}, "Remote control", "Turns MIDI mapping on and off (Ctrl+M)."},
          {{484, 45}, "Help", "Opens the Vexel Guide."},
          {{300, 105}, "Filter", "Shows only the patches whose names match; / jumps here."},
          {{673, 105}, "Category", "All, Mine (your patches) or Presets."},
          {{750, 105}, "Sort", "By date modified, opened or created, or by name."},
          {{41, 145}, "Preview", "What the patch looked like when it was saved."},
          {{140, 137}, "Patch row", "Name, author and date; right-click for Duplicate, Rename, Export, Delete."},
          {{215, 152}, "Preset", "Marks a factory preset: duplicate it to keep your changes."},
          {{980, 158}, "Main output", "The live picture, as fullscreen outputs and other programs get it."},
          {{982, 455}, "Snapshot pad", "Blends between four saved versions of the knobs."}}},
        {"--knobs", "KNOBS: the controls",
         "Every knob and switch of the rack. Drag a knob up or down; Alt for fine steps; double-click resets it.",
         {{{100, 113}, "Oscillator A, B, C", "Three oscillators drawing bars down the frame."},
          {{100, 190}, "Frequency", "How many bars: a few wide bands up to fine vertical bars."},
          {{60, 295}, "Osc / Camera", "Draw the oscillator or show the camera."},
          {{137, 295}, "Mod Destination", "What Mod In changes: phase, key or hue."},
          {{55, 360}, "Shape", "Saw, triangle or sine; the key's window in Key mode."},
          {{142, 360}, "Sync", "Free running, standing still, or locked to the frame's width."},
          {{55, 440}, "Mod", "How much the picture at Mod In acts."},
          {{142, 440}, "Freq Mod", "How much the control at FM In pushes the frequency."},
          {{55, 525}, "Color", "Hue and saturation: drag on the swatch."},
          {{142, 525}, "Mix Level", "The oscillator's level in the mixer."},
          {{696, 113}, "Dual LFO", "Two slow oscillators: rate and skew of A and B."},
          {{696, 318}, "Effects", "Scale, Rotate, Offset X and Y of the whole picture."},
          {{655, 525}, "K. Scope", "Kaleidoscope wedges; 0 is off."},
          {{740, 525}, "Trails", "Keeps part of the last frames; 0 is off."},
          {{687, 55}, "Camera", "The camera the Camera module shows."},
          {{878, 327}, "Save buttons", "Save the knobs into one corner of the snapshot pad."},
          {{982, 455}, "XY pad", "Drag the puck to blend the four snapshots."},
          {{827, 327}, "Snapshot lights", "Flash when a snapshot is saved or played."}}},
        {"--patch", "PATCH: jacks and cables",
         "Every module's jacks. Drag from an output (labelled) to an input to plug a cable; hover over a jack to see its "
         "normals.",
         {{{75, 153}, "Camera Out", "The camera's picture."},
          {{344, 153}, "RGB Splitter", "Red, green and blue parts, normalled to the oscillators' Camera In."},
          {{576, 153}, "Aux In A, B", "Pictures from other programs; the menus beside them pick the source."},
          {{55, 283}, "Camera In", "The picture an oscillator shows in Camera mode."},
          {{122, 283}, "FM In", "A control that pushes the frequency."},
          {{55, 348}, "Mod In", "The picture that bends, keys or colours the oscillator."},
          {{122, 348}, "Out", "The oscillator's picture."},
          {{160, 205}, "Normal arrows", "Where a module feeds the next without a cable."},
          {{665, 350}, "Signal Processor", "Sum, XOR, Fade, Soft Key or Hard Key of In A and In B."},
          {{983, 358}, "Crossfader", "Fades In A to In B, by the knob or by the picture at Control In."},
          {{120, 545}, "Mixer outputs", "YUV, Layer and Max of the three oscillators."},
          {{363, 478}, "Transform inputs", "Scale, Rotation, Offset X and Offset Y controls."},
          {{529, 478}, "K. Scope and Trails", "The effects, each with In and Out."},
          {{709, 545}, "Master", "In is the main output; Copy feeds it back into the rack."},
          {{1035, 437}, "Free / Linked", "Runs the Dual LFO's two halves apart or together."},
          {{850, 478}, "Dual LFO jacks", "Out A and B, Mod In, Reset and Mod Amt."},
          {{1124, 478}, "LFO C", "One slow control output and its rate."}}},
    };
    return list;
}

// Draws a numbered disc centred on the point, in the font the painter has at that moment, so the
// caller sets the font first. The outline grows with the disc: radius 11 gives a pen about 2 wide.
// The pen is left white and the brush red, so a caller that draws dark text afterwards has to set
// its pen again.
void drawMark(QPainter& painter, QPointF at, int number, double radius) {
    painter.setPen(QPen(Qt::white, radius * 0.18));
    painter.setBrush(QColor(214, 62, 48));
    painter.drawEllipse(at, radius, radius);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, QString::number(number));
}

// Lays out one page from the top: title, intro, screenshot with its marks, then the legend. Only
// the width and height of the page are used, with the origin at (0, 0), so the same call serves
// the PDF and the picture. The screenshot must not be null, as its width and height are divisors
// in the scale.
void drawPage(QPainter& painter, const QRectF& page, const Page& p, const QImage& shot) {
    QFont title(QStringLiteral("DejaVu Sans"));
    // Sizes are in pixels, not points, so the text keeps its proportion to the fixed distances
    // below whatever the resolution of the device painted on. At the PDF's 144 pixels an inch, 30
    // pixels are 15 points and 13 pixels are 6.5.
    title.setPixelSize(30);
    title.setBold(true);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(16);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(13);
    QFont markFont(QStringLiteral("DejaVu Sans"));
    markFont.setPixelSize(13);
    markFont.setBold(true);

    painter.setPen(Qt::black);
    painter.setFont(title);
    painter.drawText(QRectF(0, 0, page.width(), 40), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Vexel Interface Overview \u2014 %1").arg(QString::fromUtf8(p.title)));
    painter.setFont(body);
    painter.drawText(QRectF(0, 44, page.width(), 26), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(p.intro));

    // The screenshot as wide as the legend in three columns under it leaves room for.
    const double line = 34;
    // Rounds up, so that three columns hold every mark: 16 marks give 18 / 3 = 6 rows, 18 give 20
    // / 3 = 6 as well, and a 19th would add a seventh row and shrink the picture by 34.
    const int perColumn = int((p.marks.size() + 2) / 3);
    // The smaller of the two ratios keeps the picture's shape and fits both ways. The height loses
    // 78 for title and intro, 14 for the gap above the legend, and the legend itself. On a page of
    // about 1548 by 1054 with 6 rows, a 1170 by 609 screenshot could grow 1.32 times by width but
    // only about 1.24 by height, so the height decides.
    const double scale = std::min(page.width() / shot.width(), (page.height() - 78 - 14 - perColumn * line) / shot.height());
    const QSizeF size(shot.width() * scale, shot.height() * scale);
    // Centred across the page, since the height often leaves room at the sides; the top stays at
    // 78, just under the intro.
    const QRectF picture(QPointF((page.width() - size.width()) / 2, 78), size);
    painter.drawImage(picture, shot);
    painter.setFont(markFont);
    // The window position is scaled exactly as the picture is and then moved to its corner: at a
    // scale of 1.25, the mark at (100, 200) lands 125 right of and 250 below the picture's top
    // left. This holds only while the screenshot has the window's own size in pixels. The discs
    // keep radius 11 at any scale.
    for (std::size_t i = 0; i < p.marks.size(); ++i)
        drawMark(painter, picture.topLeft() + QPointF(p.marks[i].at) * scale, int(i + 1), 11);

    // The legend starts below the picture's real bottom, so when the width limits the scale it
    // moves up with the picture.
    const double top = picture.bottom() + 14, columnWidth = page.width() / 3;
    for (std::size_t i = 0; i < p.marks.size(); ++i) {
        // Fills the columns downwards, one after the other: with 6 rows, mark 7 (i = 6) opens the
        // second column and mark 14 (i = 13) is the second in the third. No marks would make
        // perColumn 0, but then the loop doesn't run.
        const int column = int(i) / perColumn, row = int(i) % perColumn;
        const QPointF origin(column * columnWidth, top + row * line);
        // Set on each turn, because the text of the entry before left the small font in the
        // painter.
        painter.setFont(markFont);
        drawMark(painter, origin + QPointF(11, 11), int(i + 1), 10);
        // drawMark leaves a white pen, which would make the text invisible on the white page.
        painter.setPen(Qt::black);
        painter.setFont(small);
        // The text starts 28 in, clear of the disc that ends at 21, and stops 6 short of the next
        // column. A row 34 high takes two lines of this font, so a longer text needs a larger line
        // value above.
        painter.drawText(QRectF(origin.x() + 28, origin.y(), columnWidth - 34, line), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromUtf8(p.marks[i].name) + QStringLiteral(": ") + QString::fromUtf8(p.marks[i].what));
    }
}

}  // namespace

// Answers 2 when the output is not named, 1 when a screenshot is missing and 0 when the pages have
// been drawn.
int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin as it is
    // constructed. With the offscreen one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::map<QString, QString> files;
    QString out, pictures;
    // Options are read in pairs, so a last option without a value is dropped. A name that is
    // neither --out nor --pictures goes into the map as it stands; only those that match a page's
    // option are looked up later.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (option == QLatin1String("--out")) out = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == QLatin1String("--pictures")) pictures = QString::fromLocal8Bit(argv[i + 1]);
        else files[option] = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (out.isEmpty()) {
        std::fprintf(stderr, "usage: vexel-interface-overview --browse <png> --knobs <png> --patch <png> --out <file.pdf>\n");
        return 2;
    }

    QPdfWriter writer(out);
    writer.setTitle(QStringLiteral("Vexel Interface Overview"));
    writer.setCreator(QStringLiteral("Vexel"));
    // Resolution and page layout are set before the painter begins, since the drawing area is
    // worked out from both: landscape A4 less 12 mm on each side is 273 by 186 mm, about 1548 by
    // 1054 pixels.
    writer.setResolution(144);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = writer.pageLayout().paintRectPixels(writer.resolution());
    // The painter's origin is already at the corner inside the margins, so only the size is taken;
    // keeping the rectangle's own offset would count the margins twice.
    const QRectF page(0, 0, area.width(), area.height());

    // Every screenshot is loaded before the first page is drawn. An option that was not given
    // yields an empty file name and so a null image, which ends the run the same way as a file
    // that can't be read.
    std::vector<QImage> shots;
    for (const Page& p : pages()) {
        shots.emplace_back(files[QString::fromLatin1(p.option)]);
        if (shots.back().isNull()) {
            std::fprintf(stderr, "vexel-interface-overview: no screenshot for %s\n", p.option);
            return 1;
        }
    }
    for (std::size_t i = 0; i < pages().size(); ++i) {
        // Starting the painter already opened the first page, so a new one is asked for only from
        // the second on.
        if (i > 0) writer.newPage();
        drawPage(painter, page, pages()[i], shots[i]);
        if (pictures.isEmpty()) continue;
        // The same page as a picture, for a person to look at.
        QImage picture(page.size().toSize(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and drawPage paints no background of its own.
        picture.fill(Qt::white);
        QPainter onPicture(&picture);
        onPicture.setRenderHint(QPainter::Antialiasing);
        onPicture.setRenderHint(QPainter::SmoothPixmapTransform);
        drawPage(onPicture, page, pages()[i], shots[i]);
        // The painter has to let go of the image before it is saved.
        onPicture.end();
        picture.save(QStringLiteral("%1/interface-overview-%2.png").arg(pictures).arg(i + 1));
    }
    // Ending the painter completes the PDF, so the message comes after the document is finished.
    painter.end();
    std::printf("%s written\n", qUtf8Printable(out));
    return 0;
}
