/*
 * Draws printed pages with cairo into a PDF streamed to the caller's descriptor and, when a
 * preview directory is given, into one PNG per page. The constructor loads the fonts and opens the
 * document, page() adds pages in the order of its calls, and finish() writes what is left and
 * reports late failures; no page may follow it. Both outputs go through the same draw routine,
 * which works in points. The glyph tables, the stretched fonts and the scratch buffers live in
 * Impl and are reused from run to run.
 */
#include "pdf/page_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "pdf/output_file.h"

namespace pdf {

namespace {

constexpr const char* fontFamily = "DejaVu Sans Mono";
constexpr const char* fontPackage = "fonts-dejavu-core";
// Indexed by the bold flag: regular at 0, bold at 1.
constexpr const char* standardFontFiles[2] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

// The printed characters are 11 points high whatever their pitch (a dot-matrix head prints
// compressed and double-width characters with the same pins), the baseline 3/4 down the line.
constexpr double fontPoints = 11.0;
constexpr double baselineUnits = 27.0;
constexpr double underlineBelowBaselinePoints = 1.6;
constexpr double underlinePoints = 0.7;
constexpr double pointsPerInch = 72.0;

// stat follows symbolic links, so a link to a font file counts. An empty path fails in stat and
// gives false, which fontconfigFile relies on when it found nothing.
bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asks fontconfig for the family upright in the wanted weight and takes the answer only if family
// and weight really match; a regular face offered for a bold request is refused. The result is
// empty when there is no such font, or when its file does not exist.
std::string fontconfigFile(bool bold) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fontFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* family = nullptr;
        FcChar8* path = nullptr;
        int weight = 0;
        // fontconfig offers some other font when the family is missing: only the family will do.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::strcmp(reinterpret_cast<const char*>(family), fontFamily) == 0 &&
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
            (weight >= FC_WEIGHT_BOLD) == bold &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // Copied now, because the string belongs to the match pattern destroyed just below.
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return isFile(file) ? file : std::string();
}

// The face of a font file, for cairo; the FreeType face goes when cairo lets go of it.
cairo_font_face_t* fontFace(const std::string& file) {
    // Initialised on the first call and kept for the life of the process. If that fails the
    // pointer stays null, and each later call throws as well.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        throw OutputError("cannot load the printer font " + file);
    }
    // cairo does not take ownership of the FreeType face. Scaled fonts may hold the cairo face
    // longer than its creator does, so the FreeType face is tied to it as user data and freed with
    // the last reference.
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    static const cairo_user_data_key_t faceKey{};
    cairo_font_face_set_user_data(cairoFace, &faceKey, face,
                                  [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    return cairoFace;
}

// Writes all bytes; 0 or the errno of the failure.
int writeAll(int fd, const unsigned char* data, std::size_t length) {
    // A write may take only part of the bytes: if 4096 of 10000 go out, the next turn offers the
    // remaining 5904.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        length -= std::size_t(n);
    }
    return 0;
}

// The stream cairo writes a document or an image to: an fd, and the first failure met.
struct FdStream {
    int fd;
    int error = 0;
    // cairo calls this with the FdStream as closure, so the object must stay at its address as
    // long as the surface can write.
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* stream = static_cast<FdStream*>(closure);
        // After a failure nothing more is written, and the errno of the first one is kept: cairo
        // itself passes on only a general write error.
        if (stream->error == 0) stream->error = writeAll(stream->fd, data, length);
        return stream->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }
};

}  // namespace

std::string printerFontFile(bool bold) {
    // The package's own file first: the pages then look the same on every machine, and
    // fontconfig (whose configuration costs time to load) is asked only when it is elsewhere.
    std::string file =
        isFile(standardFontFiles[bold]) ? standardFontFiles[bold] : fontconfigFile(bold);
    if (file.empty()) {
        throw OutputError(std::string("the printer font ") + fontFamily + (bold ? " Bold" : "") +
                          " is not installed (it comes with the Debian package " + fontPackage +
                          ")");
    }
    return file;
}

// Padding to four digits keeps the names in page order when sorted: 7 gives page-0007.png. From
// 10000 on the number simply gets longer, and the buffer has room for any int.
std::string previewFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%04d.png", number);
    return name;
}

// Owns the cairo objects as raw pointers, which the destructor releases. It lives on the heap
// behind impl_, so the address of pdfStream given to cairo stays valid.
struct PageWriter::Impl {
    FdStream pdfStream;
    std::string title;
    CarriageSize carriage;
    PngPreview preview;
    // Half of the paper width the print line leaves free, so the line is centred: an 8-inch line
    // on 9.5-inch paper gives (9.5 - 8) / 2 * 72 = 54 points.
    double marginPoints;
    double pageWidthPoints;
    double pageHeightPoints;
    cairo_surface_t* pdf = nullptr;
    cairo_t* cr = nullptr;
    std::array<cairo_font_face_t*, 2> faces{};
    // Glyph numbers by bold flag, then by code page 437 byte. An entry stays 0, the font's
    // missing-glyph shape, for bytes below 32 and for characters that do not map to exactly one
    // glyph.
    std::array<std::array<unsigned long, 256>, 2> glyphs{};
    std::array<std::string, 256> utf8;
    double advancePerPoint = 0.6;  // the font's advance width per point of size
    // One font for each pair of bold flag and cell width met so far.
    std::map<std::pair<bool, int>, cairo_scaled_font_t*> scaledFonts;
    cairo_font_options_t* fontOptions = nullptr;
    std::vector<cairo_glyph_t> glyphBuffer;
    std::vector<cairo_text_cluster_t> clusterBuffer;
    std::string textBuffer;

    Impl(int fd, std::string t, const CarriageSize& c, PngPreview p)
        : pdfStream{fd},
          title(std::move(t)),
          carriage(c),
          preview(std::move(p)),
          marginPoints((c.paperWidthInches - double(c.printLineUnits) / unitsPerInchAcross) / 2 *
                       pointsPerInch),
          pageWidthPoints(c.paperWidthInches * pointsPerInch),
          pageHeightPoints(paperHeightInches * pointsPerInch) {}

    // The null checks matter when loading the fonts throws, since only part of the members is set
    // then. Destroying a surface that was not finished still writes through pdfStream, which
    // outlives this body; the descriptor must be open until then.
    ~Impl() {
        for (auto& [key, font] : scaledFonts)
            cairo_scaled_font_destroy(font);
        if (cr) cairo_destroy(cr);
        if (pdf) cairo_surface_destroy(pdf);
        for (auto* face : faces) {
            if (face) cairo_font_face_destroy(face);
        }
        if (fontOptions) cairo_font_options_destroy(fontOptions);
    }

    void loadFonts() {
        fontOptions = cairo_font_options_create();
        // Without hinting, widths are not rounded to whole pixels, so characters keep their
        // proportions at any size.
        cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(fontOptions, CAIRO_ANTIALIAS_GRAY);
        for (int b = 0; b < 256; ++b) {
            std::string& text = utf8[std::size_t(b)];
            console::appendUtf8(text, console::cp437ToUnicode(std::uint8_t(b)));
        }
        for (int bold = 0; bold < 2; ++bold) {
            const std::string file = printerFontFile(bold != 0);
            faces[std::size_t(bold)] = fontFace(file);
            // Cell width 0 asks for the natural width, the only one available before
            // advancePerPoint has been measured.
            cairo_scaled_font_t* font = scaledFont(bold != 0, 0);
            for (int b = 32; b < 256; ++b) {
                cairo_glyph_t* glyph = nullptr;
                int count = 0;
                const std::string& text = utf8[std::size_t(b)];
                if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), int(text.size()),
                                                     &glyph, &count, nullptr, nullptr,
                                                     nullptr) == CAIRO_STATUS_SUCCESS &&
                    count == 1) {
                    glyphs[std::size_t(bold)][std::size_t(b)] = glyph[0].index;
                }
                cairo_glyph_free(glyph);
            }
            // Measured once, on the regular M, and used for both weights: the family is
            // monospaced. An advance of 6.6 points at size 11 gives 0.6.
            if (bold == 0) {
                cairo_text_extents_t extents;
                cairo_glyph_t m{glyphs[0]['M'], 0, 0};
                cairo_scaled_font_glyph_extents(font, &m, 1, &extents);
                advancePerPoint = extents.x_advance / fontPoints;
            }
            // A cairo scaled font keeps its first error, so one look after all the lookups is
            // enough.
            if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
                throw OutputError("cannot load the printer font " + file);
            }
        }
    }

    // The font for characters of `cellUnits` width: the glyphs keep their height and are
    // stretched or squeezed across to fill the cell, as the pitch does on paper. A cell of 0
    // gives the font at its natural width.
    cairo_scaled_font_t* scaledFont(bool bold, int cellUnits) {
        const auto key = std::make_pair(bold, cellUnits);
        if (auto it = scaledFonts.find(key); it != scaledFonts.end()) return it->second;
        const double cellPoints = cellUnits * pointsPerInch / unitsPerInchAcross;
        cairo_matrix_t fontMatrix;
        // Across, the scale is chosen so that the advance equals the cell: for a cell of 7.2
        // points and an advance of 0.6 it is 7.2 / 0.6 = 12, and 12 * 0.6 is 7.2 again. The height
        // stays at 11.
        cairo_matrix_init_scale(
            &fontMatrix, cellUnits == 0 ? fontPoints : cellPoints / advancePerPoint, fontPoints);
        cairo_matrix_t identity;
        cairo_matrix_init_identity(&identity);
        cairo_scaled_font_t* font =
            cairo_scaled_font_create(faces[bold], &fontMatrix, &identity, fontOptions);
        scaledFonts[key] = font;
        return font;
    }

    // The stream is asked first because it knows the errno, where cairo's status has only a
    // general text.
    static void check(cairo_t* context, const FdStream& stream, const std::string& what) {
        if (stream.error != 0) {
            throw OutputError("cannot write " + what + ": " + std::strerror(stream.error),
                              stream.error);
        }
        const cairo_status_t status = cairo_status(context);
        if (status != CAIRO_STATUS_SUCCESS) {
            throw OutputError("cannot write " + what + ": " + cairo_status_to_string(status));
        }
    }

    void draw(cairo_t* context, const PrintedPage& page, bool withText) {
        cairo_set_source_rgb(context, 0, 0, 0);
        for (const TextRun& run : page.runs) {
            const double cellPoints = run.style.cellUnits * pointsPerInch / unitsPerInchAcross;
            const double left = marginPoints + run.xUnits * pointsPerInch / unitsPerInchAcross;
            const double baseline = (run.yUnits + baselineUnits) * pointsPerInch / unitsPerInchDown;
            // The line runs under the whole run, blanks at its end included, though those are not
            // drawn as characters. It comes before the test for blanks, so a run of nothing but
            // blanks still gets its underline.
            if (run.style.underline) {
                cairo_rectangle(context, left, baseline + underlineBelowBaselinePoints,
                                cellPoints * double(run.text.size()), underlinePoints);
                cairo_fill(context);
            }
            // Blanks after the characters are left out; those before and between stay in the
            // text, so that it copies and extracts as it was printed.
            const std::size_t last = run.text.find_last_not_of(" \xff");
            if (last == std::string::npos) continue;
            const std::size_t first = 0;
            glyphBuffer.clear();
            clusterBuffer.clear();
            textBuffer.clear();
            const auto& glyphOf = glyphs[run.style.bold];
            for (std::size_t i = first; i <= last; ++i) {
                const auto byte = std::uint8_t(run.text[i]);
                // Each character is placed from the start of the run by its own index, so rounding
                // does not add up along a line.
                glyphBuffer.push_back({glyphOf[byte], left + cellPoints * double(i), baseline});
                const std::string& text = utf8[byte];
                textBuffer += text;
                clusterBuffer.push_back({int(text.size()), 1});
            }
            cairo_set_scaled_font(context, scaledFont(run.style.bold, run.style.cellUnits));
            // The PDF gets the characters along with the shapes, so that its text can be searched
            // and copied; an image has use only for the shapes.
            if (withText) {
                cairo_show_text_glyphs(context, textBuffer.data(), int(textBuffer.size()),
                                       glyphBuffer.data(), int(glyphBuffer.size()),
                                       clusterBuffer.data(), int(clusterBuffer.size()),
                                       cairo_text_cluster_flags_t(0));
            } else {
                cairo_show_glyphs(context, glyphBuffer.data(), int(glyphBuffer.size()));
            }
        }
    }

    void writePreview(const PrintedPage& page) {
        // At 144 dots per inch the scale is 2, and a page 612 points wide becomes 1224 pixels;
        // adding 0.5 rounds to the nearest pixel.
        const double scale = preview.dotsPerInch / pointsPerInch;
        const int width = int(pageWidthPoints * scale + 0.5);
        const int height = int(pageHeightPoints * scale + 0.5);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* context = cairo_create(image);
        // A new image surface starts out black, so the paper is painted white, before the scale is
        // set.
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        cairo_scale(context, scale, scale);
        draw(context, page, false);
        const std::string finalPath = preview.directory + "/" + previewFileName(page.number);
        try {
            TemporaryFile file(finalPath);
            FdStream stream{file.fd()};
            cairo_surface_write_to_png_stream(image, FdStream::write, &stream);
            // Before the replace, so that a failed write throws and the temporary file goes away
            // without touching an earlier preview of that name.
            check(context, stream, finalPath);
            file.replace(finalPath);
        } catch (...) {
            // The cairo objects are raw pointers here, so they are released by hand before the
            // error goes on.
            cairo_destroy(context);
            cairo_surface_destroy(image);
            throw;
        }
        cairo_destroy(context);
        cairo_surface_destroy(image);
    }
};

PageWriter::PageWriter(int pdfFd, const CarriageSize& carriage, std::string title,
                       PngPreview preview)
    : impl_(std::make_unique<Impl>(pdfFd, std::move(title), carriage, std::move(preview))) {
    // Comes first, so a missing font is reported before any byte of the document is written.
    impl_->loadFonts();
    impl_->pdf = cairo_pdf_surface_create_for_stream(
        FdStream::write, &impl_->pdfStream, impl_->pageWidthPoints, impl_->pageHeightPoints);
    cairo_pdf_surface_set_metadata(impl_->pdf, CAIRO_PDF_METADATA_TITLE, impl_->title.c_str());
    cairo_pdf_surface_set_metadata(impl_->pdf, CAIRO_PDF_METADATA_CREATOR, "PC VIVORA prn2pdf");
    impl_->cr = cairo_create(impl_->pdf);
    // A context made on a failed surface carries that surface's error, so this covers both
    // creations.
    Impl::check(impl_->cr, impl_->pdfStream, "the PDF");
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
PageWriter::~PageWriter() = default;

// The preview is made from the same page after the PDF has taken it; a failure in either throws
// and leaves the rest of the pages undone.
void PageWriter::page(const PrintedPage& page) {
    impl_->draw(impl_->cr, page, true);
    cairo_show_page(impl_->cr);
    Impl::check(impl_->cr, impl_->pdfStream, "the PDF");
    if (!impl_->preview.directory.empty()) impl_->writePreview(page);
}

void PageWriter::finish() {
    cairo_destroy(impl_->cr);
    // Cleared so that the destructor does not release the context a second time.
    impl_->cr = nullptr;
    // Writes the remaining parts of the document, so a full disk may show only now. With the
    // context gone, the checks below ask the stream and the surface instead of calling check.
    cairo_surface_finish(impl_->pdf);
    if (impl_->pdfStream.error != 0) {
        throw OutputError(
            std::string("cannot write the PDF: ") + std::strerror(impl_->pdfStream.error),
            impl_->pdfStream.error);
    }
    const cairo_status_t status = cairo_surface_status(impl_->pdf);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw OutputError(std::string("cannot write the PDF: ") + cairo_status_to_string(status));
    }
}

}  // namespace pdf
