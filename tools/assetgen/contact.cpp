/*
 * Lays thumbnails of the listed pictures out in a grid and writes the result as one PNG. The list
 * is first folded into entries, one per picture or one per run of track tiles, because the entry
 * count sets the sheet's height. Each entry then gets a checkerboard, its thumbnails and two
 * caption lines. Pixels come from the thumbnails held by the Output, while sizes and frame data
 * come from the asset list, so the thumbnails must be made before this runs.
 */
#include "contact.h"

#include <cmath>
#include <string>

namespace brimble::assetgen {

namespace {

constexpr int kCell = 220, kThumbBox = Output::kThumb, kLabel = 40, kColumns = 12, kHeader = 60;

// Points into the caller's image list, which must stay unchanged while entries are in use. At
// least one picture must be present before first() is called.
struct Entry {
    std::string label;
    std::vector<const shell::ImageAsset*> pictures;  // one, or the sixteen tiles of a track
    const shell::ImageAsset* first() const { return pictures.front(); }
};

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // The squares run in whole steps of 10, so the clip trims those that cross the right and
    // bottom edges.
    cairo_clip(cr);
    for (int j = 0; j * 10 < h; ++j)
        for (int i = 0; i * 10 < w; ++i) {
            double v = (i + j) % 2 ? 0.78 : 0.9;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + i * 10, y + j * 10, 10, 10);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

void drawThumb(cairo_t* cr, cairo_surface_t* t, double x, double y, double w, double h) {
    // A picture without a thumbnail leaves its checkerboard bare rather than stopping the sheet.
    if (!t) return;
    double tw = cairo_image_surface_get_width(t), th = cairo_image_surface_get_height(t);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Width and height scale separately, so the caller has to pass a box of the right proportions.
    cairo_scale(cr, w / tw, h / th);
    cairo_set_source_surface(cr, t, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the surface becomes the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void writeContactSheet(Output& out, const std::vector<shell::ImageAsset>& images) {
    std::vector<Entry> entries;
    for (const auto& a : images) {
        auto slash = a.name.find("/images/track_");
        if (slash == std::string::npos) {
            // The first seven characters are cut from the label. A name shorter than that makes
            // substr throw.
            entries.push_back({a.name.substr(7), {&a}});
            continue;
        }
        std::string track = a.name.substr(7, slash - 7);
        // Only the last entry is compared, so a track's tiles must follow one another in the list.
        // The added slash keeps track "t1" from matching "t10".
        if (entries.empty() || entries.back().label.rfind(track + "/", 0) != 0)
            entries.push_back({track + "/images/track_01..16.jpg", {}});
        entries.back().pictures.push_back(&a);
    }
    // Rounds up to whole rows: 25 entries give (25 + 11) / 12 = 3.
    int rows = static_cast<int>((entries.size() + kColumns - 1) / kColumns);
    int w = kColumns * kCell, h = kHeader + rows * (kThumbBox + kLabel + 20);
    Surface sheet = newSurface(w, h);
    Context c = newContext(sheet.get());
    cairo_t* cr = c.get();
    setColor(cr, Rgb::hex(0x2b2f3a));
    cairo_paint(cr);
    drawText(cr, "Brimble assets: every picture the game loads, by name", 20, kHeader / 2.0,
             {.size = 24, .align = Align::Left});
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        double x0 = static_cast<double>(i % kColumns) * kCell + 10;
        double y0 = kHeader + static_cast<double>(i / kColumns) * (kThumbBox + kLabel + 20);
        const auto& a = *e.first();
        double aspect = static_cast<double>(a.pixelWidth()) / a.pixelHeight();
        // The longer side fills the box and the other shrinks: a 200 x 100 picture has aspect 2,
        // so it takes the full width and half the height, then is centred.
        double tw = aspect >= 1 ? kThumbBox : kThumbBox * aspect;
        double th = aspect >= 1 ? kThumbBox / aspect : kThumbBox;
        double tx = x0 + (kThumbBox - tw) / 2, ty = y0 + (kThumbBox - th) / 2;
        checkerboard(cr, tx, ty, tw, th);
        if (e.pictures.size() == 1) {
            drawThumb(cr, out.thumbnail(a.name), tx, ty, tw, th);
            if (a.isSheet()) {  // frame boundaries
                // Frames run left to right, then down: with five columns, frame 5 starts the
                // second row.
                int columns = a.pixelWidth() / a.frameWidth;
                double fw = tw * a.frameWidth / a.pixelWidth();
                double fh = th * a.frameHeight / a.pixelHeight();
                cairo_set_line_width(cr, 1);
                setColor(cr, Rgb::hex(0xff40a0), 0.8);
                for (int f = 0; f < a.frames; ++f) {
                    // The half-unit inset keeps each one-wide outline inside its own frame, so
                    // neighbours do not overlap.
                    cairo_rectangle(cr, tx + (f % columns) * fw + 0.5,
                                    ty + (f / columns) * fh + 0.5, fw - 1, fh - 1);
                    cairo_stroke(cr);
                }
            }
        } else {
            // Tiles are placed in list order, four to a row, without gaps: n = 5 lands in column 1
            // of row 1.
            double s = tw / 4;
            for (size_t n = 0; n < e.pictures.size(); ++n)
                drawThumb(cr, out.thumbnail(e.pictures[n]->name),
                          tx + static_cast<double>(n % 4) * s, ty + static_cast<double>(n / 4) * s,
                          s, s);
        }
        std::string size = std::to_string(a.width) + "x" + std::to_string(a.height);
        if (a.isSheet())
            size += ", " + std::to_string(a.frames) + " frames " + std::to_string(a.frameWidth) +
                    "x" + std::to_string(a.frameHeight);
        else
            size += " @" + std::to_string(a.scale) + "x";
        TextStyle label{.size = 12, .bold = true};
        // Long names shrink to 14 less than the cell, so captions of neighbouring columns do not
        // run together.
        drawText(cr, e.label, x0 + kThumbBox / 2.0, y0 + kThumbBox + 14,
                 fitted(cr, e.label, label, kCell - 14));
        TextStyle small{.size = 10, .fill = Rgb::hex(0xb8c0d0), .bold = false};
        drawText(cr, size, x0 + kThumbBox / 2.0, y0 + kThumbBox + 30,
                 fitted(cr, size, small, kCell - 14));
    }
    out.writeFile("contact-sheet.png", encodePng(sheet.get()));
}

}  // namespace brimble::assetgen
