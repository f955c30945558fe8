#include "platform/pdf/engine/textcontent.h"

#include <cstdio>
#include <memory>
#include <optional>

#include <QString>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

namespace {

using TTokens = std::vector<QPDFTokenizer::Token>;

// The glyphs a content shows in one font, in its order: how many, the hash of
// their numbers, and by a glyph's place the tokens of its string and of its Tj.
struct TShown {
    const TFontRewrite* Font = nullptr;
    uint64_t Count = 0, Hash = 0;
    std::map<uint64_t, std::pair<size_t, size_t>> At;
};
using TShownFonts = std::map<std::string, TShown>;

// What the rewriting puts before, in place of and after tokens, by token.
struct TEdits {
    std::map<size_t, std::string> Before, Replaced, After;
};

// The font a Tf following Tokens selects: its name two operands back, if it is
// one rewritten.
TShown* SelectedFont(const TTokens& Tokens, TShownFonts& Fonts)
{
    for (size_t back = Tokens.size(), operands = 0; back-- > 0 && operands < 2;)
        if (Tokens[back].getType() == QPDFTokenizer::tt_name) {
            const auto found = Fonts.find(Tokens[back].getValue());
            return found == Fonts.end() ? nullptr : &found->second;
        } else if (Tokens[back].getType() != QPDFTokenizer::tt_space)
            ++operands;
    return nullptr;
}

// Takes note of the glyphs a Tj following Tokens shows in Font: a string of
// two-byte codes right before it.
void NoteShown(const TTokens& Tokens, TShown& Font)
{
    size_t string = Tokens.size();
    while (string > 0 && Tokens[string - 1].getType() == QPDFTokenizer::tt_space)
        --string;
    if (string == 0 || Tokens[string - 1].getType() != QPDFTokenizer::tt_string)
        return;
    const std::string& codes = Tokens[string - 1].getValue();
    Font.At.emplace(Font.Count, std::pair(string - 1, Tokens.size()));
    for (size_t i = 0; i + 1 < codes.size(); i += 2) {
        const auto code = static_cast<uint32_t>(static_cast<unsigned char>(codes[i]) << 8 |
                                                static_cast<unsigned char>(codes[i + 1]));
        Font.Hash = NextGlyphHash(Font.Hash, code);
        ++Font.Count;
    }
}

// The content's tokens as they are, noting the glyphs shown in the fonts
// rewritten; none where the content cannot be read.
std::optional<TTokens> ContentTokens(QPDFObjectHandle Contents, TShownFonts& Fonts)
{
    const std::shared_ptr<Buffer> data = Contents.getStreamData(qpdf_dl_generalized);
    const auto input = std::make_shared<BufferInputSource>("content", data.get());
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    tokenizer.includeIgnorable();
    TTokens tokens;
    TShown* font = nullptr;
    for (;;) {
        QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        if (token.getType() == QPDFTokenizer::tt_eof)
            return tokens;
        if (token.getType() == QPDFTokenizer::tt_bad)
            return std::nullopt;
        const bool word = token.getType() == QPDFTokenizer::tt_word;
        if (word && token.getValue() == "Tf")
            font = SelectedFont(tokens, Fonts);
        else if (word && token.getValue() == "Tj" && font)
            NoteShown(tokens, *font);
        tokens.push_back(std::move(token));
    }
}

// The copies shown in place of their glyphs, where the font has them.
void ShowCopies(const TShown& Font, const TTokens& Tokens, TEdits& Edits)
{
    if (!Font.Font->FirstCopy)
        return;
    for (const auto& [place, copy] : Font.Font->Drawn->Copies) {
        const auto shown = Font.At.find(place);
        if (shown != Font.At.end() && Tokens[shown->second.first].getValue().size() == 2)
            Edits.Replaced[shown->second.first] = "<" + Hex4(Font.Font->FirstCopy + copy - 1) + ">";
    }
}

// Count glyphs from the one at First marked as standing for Characters.
void MarkSpan(const TShown& Font, uint64_t First, uint32_t Count, const std::u32string& Characters,
              TEdits& Edits)
{
    const auto first = Font.At.find(First);
    const auto last = Font.At.find(First + Count - 1);
    if (Count == 0 || first == Font.At.end() || last == Font.At.end())
        return;
    std::string text = "<FEFF";
    for (const char16_t unit : QString::fromStdU32String(Characters).toStdU16String())
        text += Hex4(unit);
    Edits.Before[first->second.first] += "/Span <</ActualText " + text + ">>> BDC ";
    Edits.After[last->second.second] += " EMC";
}

// The tokens with the edits made.
std::string Edited(const TTokens& Tokens, const TEdits& Edits)
{
    std::string content;
    for (size_t t = 0; t < Tokens.size(); ++t) {
        const auto replaced = Edits.Replaced.find(t);
        const auto before = Edits.Before.find(t), after = Edits.After.find(t);
        if (before != Edits.Before.end())
            content += before->second;
        content += replaced != Edits.Replaced.end() ? replaced->second : Tokens[t].getRawValue();
        if (after != Edits.After.end())
            content += after->second;
    }
    return content;
}

}  // namespace

std::string Hex4(uint32_t Value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", Value & 0xFFFF);
    return text;
}

void RewriteTextContent(QPDFObjectHandle Contents, const std::map<std::string, TFontRewrite>& Fonts)
{
    if (Fonts.empty() || !Contents.isStream())
        return;
    TShownFonts shown;
    for (const auto& [resource, font] : Fonts)
        shown[resource].Font = &font;
    const std::optional<TTokens> tokens = ContentTokens(Contents, shown);
    if (!tokens)
        return;
    // The glyphs shown are those followed, or the content is left as it is.
    for (const auto& [resource, font] : shown)
        if (font.Count != font.Font->Drawn->Count || font.Hash != font.Font->Drawn->Hash)
            return;
    TEdits edits;
    for (const auto& [resource, font] : shown) {
        ShowCopies(font, *tokens, edits);
        // A cluster's text around the glyphs that show it, and none around those after them.
        for (const TGlyphCluster& cluster : font.Font->Drawn->Clusters) {
            MarkSpan(font, cluster.First, cluster.Count, cluster.Characters, edits);
            MarkSpan(font, cluster.First + cluster.Count, cluster.Quiet, std::u32string(), edits);
        }
    }
    Contents.replaceStreamData(Edited(*tokens, edits), QPDFObjectHandle::newNull(),
                               QPDFObjectHandle::newNull());
}
