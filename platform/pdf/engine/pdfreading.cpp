/*
 * Opens the input PDF with poppler, reports its page count, then passes each page to the
 * component's callback with its displayed size. While the callback runs, TPXPDF_ReadPage.Engine
 * points at a TReadContext for that page, and ProcessReadPage uses it to return the page's text or
 * a rendering. Any poppler error message marks the file damaged. Damage found during loading or
 * any page stops the reading and is reported as a single error.
 */
#include "platform/pdf/engine/pdfreading.h"

#include <cmath>
#include <cstring>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "platform/pdf/engine/pdfdocument.h"
#include "platform/rtl/cp1252.h"
#include "platform/rtl/scopeexit.h"

namespace {

// A page being read, with the pixels last rendered of it.
struct TReadContext {
    // Valid only during the callback for this page; the page is freed when the loop moves on.
    poppler::page* Page;
    // Keeps the last rendering alive, since the target is handed a pointer into its pixels.
    poppler::image Picture;
};

}  // namespace

bool TPdfDocument::ReadInputPages()
{
    const std::string& name = Text(PXPDF_SPROP_INPUTFILE);
    // poppler's complaints mean a file it could read only in part; they are
    // reported below as one error.
    bool damaged = false;
    // poppler calls this with the address of damaged as its user data, for any error it reports.
    poppler::set_debug_error_function(
            [](const std::string&, void* Damaged) { *static_cast<bool*>(Damaged) = true; }, &damaged);
    // Restores a handler that ignores errors, so poppler keeps no pointer to damaged once this
    // function returns.
    const ScopeExit quiet(
            [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(name));
    if (!document || document->is_locked() || document->pages() < 1 || damaged) {
        Error(2, "Cannot read " + name);
        return false;
    }
    FInputPages = document->pages();
    if (FCallback)
        FCallback(FComponent, 2, FInputPages, nullptr);
    // Stops as soon as poppler reports an error, whether it came while creating a page or during
    // the callback.
    for (int i = 0; i < FInputPages && !damaged; ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) {
            damaged = true;
            break;
        }
        // The size the page is shown at, its crop box, turned by its rotation.
        const poppler::rectf box = page->page_rect(poppler::crop_box);
        // For landscape and seascape, width and height swap.
        const bool sideways = page->orientation() == poppler::page::landscape ||
                              page->orientation() == poppler::page::seascape;
        TReadContext context {page.get(), poppler::image()};
        // Pages are numbered from 1. Sizes are points times 20, rounded: a 612 by 792 point
        // portrait page gives 12240 by 15840. Abort starts at 0 and the callback may set it.
        TPXPDF_ReadPage read {
                i + 1, static_cast<int32_t>(std::lround((sideways ? box.height() : box.width()) * 20)),
                static_cast<int32_t>(std::lround((sideways ? box.width() : box.height()) * 20)), 0, &context};
        if (FCallback)
            FCallback(FComponent, 3, 0, &read);
        // Stops without an error; the pages already handed over stand.
        if (read.Abort)
            break;
    }
    if (damaged) {
        Error(2, "Cannot read " + name);
        return false;
    }
    return true;
}

int32_t ProcessReadPage(TPXPDF_ReadPage& Page, char* Text, int32_t Length, TPXPDF_RenderTarget* Target,
                        int32_t Resolution)
{
    auto* context = static_cast<TReadContext*>(Page.Engine);
    // -1 when called with no page context.
    if (!context || !context->Page)
        return -1;
    if (Target) {
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        // A resolution of 0 or less means 72 dpi.
        const double dpi = Resolution > 0 ? Resolution : 72;
        // Stored in the context, so the pointer given to Target stays valid until this page
        // renders again or its callback ends.
        context->Picture = renderer.render_page(context->Page, dpi, dpi);
        if (!context->Picture.is_valid() || context->Picture.format() != poppler::image::format_argb32)
            return -1;
        Target->Image = {context->Picture.width(), context->Picture.height(),
                         context->Picture.bytes_per_row(),
                         reinterpret_cast<const uint8_t*>(context->Picture.const_data())};
        // 0 for a rendering; text calls return a length instead.
        return 0;
    }
    const std::vector<char> utf8 =
            context->Page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
    const String text = Utf8ToCp1252(std::string(utf8.begin(), utf8.end()));
    if (Text && Length > 0)
        std::memcpy(Text, text.data(), std::min(text.size(), static_cast<size_t>(Length)));
    // Returns the full length even when less was copied. A 500-byte text with Length 100 copies
    // 100 bytes and returns 500, so a call with Length 0 finds the size.
    return static_cast<int32_t>(text.size());
}
