// Pictures kept as their encoded bytes. Nothing decoded is cached: every draw decodes the bytes again
// and frees what it made before returning. Sizes are read from a sound PNG or BMP header, anything else
// is decoded to learn them, and they are kept until the bytes change.

#include "styled/gdiplus/GDIPPicture.h"

#include "platform/gui/IdleRelease.h"
#include "platform/gui/Layout.h"
#include "styled/gdiplus/GDIPNative.h"

#include <QPainter>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace kv {

std::vector<std::string> EnumIdents(TTransparentMode) {
    return {"tmAuto", "tmFixed"};
}

// Data is read through Data and written through SetData, which hands the bytes to the virtual
// ReadData, so each subclass's own rules for an empty stream and for reading sizes apply to the
// property as well.
KV_REGISTER_CLASS(TGDIPPictureBase, TGraphic, b) {
    b.Prop("Data", &TGDIPPictureBase::Data, &TGDIPPictureBase::SetData);
    b.Event("OnClear", &TGDIPPictureBase::OnClear);
}
// Both subclasses register nothing beyond the base's Data property and OnClear event.
KV_REGISTER_CLASS(TGDIPPicture, TGDIPPictureBase, b) {}
KV_REGISTER_CLASS(TStGDIPPicture, TGDIPPictureBase, b) {}

namespace {
// Returns the extension with its dot, upper-cased, or an empty string when there is no dot or the
// last dot lies in a directory name. For example "pic.png" gives ".PNG", and "a/b.c/file" gives ""
// because the dot comes before the last slash. Only '/' counts as a separator.
std::string UpperExt(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return UpperCase(fileName.substr(dot));
}

// BMP pictures decoded, by their bytes: the faders of a window draw a few thumbs between them, each at
// every paint. Kept for a handful of pictures at most, and let go once the program is idle.
std::shared_ptr<const TBitmap> DecodedBmp(const std::vector<std::uint8_t>& bytes) {
    // The map is keyed by the whole byte vector, so equal bytes from two pictures share one
    // decoded bitmap. The registration lambda runs once, on the first call, and hooks the clearing
    // into the idle release.
    static std::map<std::vector<std::uint8_t>, std::shared_ptr<const TBitmap>> decoded;
    static const bool registered = [] {
        TIdleRelease::Register([] { decoded.clear(); });
        return true;
    }();
    (void)registered;
    TIdleRelease::Due();
    if (auto it = decoded.find(bytes); it != decoded.end())
        return it->second;
    // If LoadFromBytes throws, the exception leaves before anything is inserted, so a picture that
    // fails to decode is never cached. Each cached bitmap is made transparent on clDefault before
    // it is shared.
    auto bmp = std::make_shared<TBitmap>();
    bmp->LoadFromBytes(bytes);
    bmp->SetTransparentColor(clDefault);
    bmp->SetTransparent(true);
    // The whole map is dropped rather than one entry, so a seventeenth picture evicts all the
    // others at once.
    if (decoded.size() >= 16)
        decoded.clear();
    decoded[bytes] = bmp;
    return bmp;
}
} // namespace

// False for a null pointer, a picture flagged empty, or one that holds no bytes.
bool HasImage(const TGDIPPictureBase* p) {
    return p && !p->GetEmpty() && !p->Bytes().empty();
}

TGDIPPictureBase::TGDIPPictureBase() = default;
TGDIPPictureBase::~TGDIPPictureBase() = default;

// Writes the kept bytes exactly as they are; a null stream writes nothing.
void TGDIPPictureBase::WriteData(TStream* stream) const {
    if (stream)
        FDatastream.SaveToStream(*stream);
}

// A byte-for-byte copy, so the string may contain zero bytes.
std::string TGDIPPictureBase::Data() const {
    const auto& b = FDatastream.Bytes();
    return std::string(b.begin(), b.end());
}

void TGDIPPictureBase::SetData(const std::string& bytes) {
    TMemoryStream s(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ReadData(&s);
}

// Order matters: the bytes are replaced and the empty flag cleared before GetImageSizes, which
// returns false at once on an empty picture. Change is signalled only after the sizes are read.
void TGDIPPictureBase::LoadFromStream(TStream* stream) {
    if (!stream)
        return;
    NewBytes().LoadFromStream(*stream);
    FIsEmpty = false;
    GetImageSizes();
    Change();
}

// Any std::exception from loading, clearing or reading sizes marks the picture empty; it is not
// rethrown.
void TGDIPPictureBase::LoadFromFile(const std::string& fileName) {
    try {
        NewBytes().LoadFromFile(fileName);
        FIsEmpty = false;
        DoClear();
        SizesFromFile(fileName);
        Change();
    } catch (const std::exception&) {
        FIsEmpty = true;
    }
}

// A missing resource leaves the picture as it was. LoadFromResourceID, by contrast, lets the error
// from ResourceBytes escape.
void TGDIPPictureBase::LoadFromResourceName(const std::string& resName) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ResourceBytes(resName);
    } catch (const EKvError&) {
        return; // no such resource: nothing
    }
    TMemoryStream s(std::move(bytes));
    LoadFromStream(&s);
}

// The ID is looked up by its decimal name, so 12 looks up "12".
void TGDIPPictureBase::LoadFromResourceID(int resID) {
    TMemoryStream s(ResourceBytes(std::to_string(resID)));
    LoadFromStream(&s);
}

void TGDIPPictureBase::LoadFromURL(const std::string& url) {
    const std::string upper = UpperCase(url);
    if (upper.rfind("RES://", 0) == 0) {
        if (url.size() > 6)
            LoadFromResourceName(url.substr(6));
    } else if (upper.rfind("FILE://", 0) == 0) {
        if (url.size() > 7)
            LoadFromFile(url.substr(7));
    }
}

// Once the sizes are known, later calls return true without reading anything. A PNG that yields an
// empty size falls through to the BMP header check and then to a full decode through TGPImage.
bool TGDIPPictureBase::GetImageSizes() {
    if (FIsEmpty || FDatastream.Size() == 0)
        return false;
    if (FSizesKnown)
        return true;
    // Sound PNG and BMP headers tell the size; anything else is decoded to learn it.
    const std::uint8_t* data = FDatastream.Memory();
    const std::size_t size = FDatastream.Size();
    QSize found = PngSizeIfWhole(data, size);
    if (found.isEmpty()) {
        if (const std::optional<QSize> bmp = BmpSizeFromHeader(data, size)) {
            found = *bmp;
        } else {
            TGPImage image(data, size);
            found = QSize(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
        }
    }
    FWidth = found.width();
    FHeight = found.height();
    FSizesKnown = true;
    return true;
}

// Decodes afresh on every call. The result is ARGB32 or RGB32, or a null image when the bytes are
// not a picture.
QImage TGDIPPictureBase::ToImage() const {
    if (FIsEmpty || FDatastream.Size() == 0)
        return {};
    GpImage img;
    if (!DecodeImageBytes(FDatastream.Memory(), FDatastream.Size(), img))
        return {};
    return img.image;
}

// Any source image is stored as PNG bytes encoded from ARGB32, so its alpha is kept.
void TGDIPPictureBase::FromImage(const QImage& image) {
    LoadFromBytes(EncodePng(image.convertToFormat(QImage::Format_ARGB32)));
}

void TGDIPPictureBase::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    TMemoryStream s(bytes);
    LoadFromStream(&s);
}

// A TPicture is unwrapped to its graphic; one without a graphic makes this return false. The sizes
// are not read here, which is why the Assign methods call GetImageSizes afterwards.
bool TGDIPPictureBase::AssignFramework(const TPersistent* source) {
    const TGraphic* g = dynamic_cast<const TGraphic*>(source);
    if (auto* pic = dynamic_cast<const TPicture*>(source))
        g = pic->Graphic();
    if (!g)
        return false;
    NewBytes().Clear();
    const std::vector<std::uint8_t> bytes = g->SaveToBytes();
    NewBytes().Write(bytes.data(), bytes.size());
    FIsEmpty = false;
    Change();
    return true;
}

// The empty flag is set before anything else, so it stays set unless a later branch clears it.
// With a null source the bytes are cleared and Change and DoClear run, and false tells Assign to
// stop.
bool TGDIPPictureBase::BeginAssign(const TPersistent* source) {
    FIsEmpty = true;
    if (source)
        return true;
    NewBytes().Clear();
    Change();
    DoClear();
    return false;
}

// Assigning a picture to itself keeps its bytes. Either way the empty flag follows the byte count,
// so a source with no bytes leaves this picture empty.
void TGDIPPictureBase::AssignBytes(const TGDIPPictureBase& source) {
    if (&source != this) {
        NewBytes().Clear();
        NewBytes().Write(source.FDatastream.Memory(), source.FDatastream.Size());
        // The source's sizes, when it has read them, are this picture's too: nothing to read again.
        if (source.FSizesKnown) {
            FWidth = source.FWidth;
            FHeight = source.FHeight;
            FSizesKnown = true;
        }
    }
    FIsEmpty = FDatastream.Size() == 0;
    Change();
}

// A BMP goes through the canvas with the cached decoded bitmap, and a decoding error draws
// nothing. Every other format is decoded on each call and drawn scaled into rect.
void TGDIPPictureBase::DrawOnCanvas(TCanvas& canvas, const TRect& rect, bool stretchBitmap) {
    if (FIsEmpty || FDatastream.Size() == 0)
        return;
    TGPGraphics graphics(&canvas);
    // A BMP is drawn by the bitmap decoded from it, without a decoding only to learn that it is one.
    if (IsBmpBytes(FDatastream.Memory(), FDatastream.Size())) {
        std::shared_ptr<const TBitmap> bmp;
        try {
            bmp = DecodedBmp(FDatastream.Bytes());
        } catch (const EKvError&) {
            return;
        }
        if (stretchBitmap)
            canvas.StretchDraw(rect, bmp.get());
        else
            canvas.Draw(rect.Left, rect.Top, bmp.get());
        return;
    }
    // The width and height are refreshed from this decode on every non-BMP draw.
    TGPImage image(FDatastream.Memory(), FDatastream.Size());
    FWidth = static_cast<int>(image.GetWidth());
    FHeight = static_cast<int>(image.GetHeight());
    graphics.DrawImageRect(&image, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

// ---------------------------------------------------------------------------------------------------

void TGDIPPicture::ReadData(TStream* stream) {
    // Keeps the bytes without reading sizes or signalling Change; even an empty stream clears the
    // empty flag.
    if (!stream)
        return;
    NewBytes().LoadFromStream(*stream);
    FIsEmpty = false;
}

// BeginAssign handles a null source. Every other class either copies bytes or clears them, and the
// sizes are then read from whatever bytes remain.
void TGDIPPicture::Assign(const TPersistent* source) {
    if (!BeginAssign(source))
        return;
    if (auto* p = dynamic_cast<const TGDIPPicture*>(source)) {
        AssignBytes(*p);
    } else if (dynamic_cast<const TBitmap*>(source) || dynamic_cast<const TPicture*>(source)) {
        AssignFramework(source);
    } else {
        // A class the picture cannot take: it is empty now, and its old bytes go too, so that they
        // do not come back with the next save.
        NewBytes().Clear();
    }
    GetImageSizes();
}

void TGDIPPicture::Draw(TCanvas& canvas, const TRect& rect) {
    // A BMP is stretched into the rectangle.
    DrawOnCanvas(canvas, rect, true);
}

// Draws at the image's own size with its corner at x, y, decoding on each call; DrawImageRect
// below scales into w by h instead.
void TGDIPPicture::DrawImage(TGPGraphics* graphics, int x, int y) {
    if (FIsEmpty || FDatastream.Size() == 0 || !graphics)
        return;
    TGPImage image(FDatastream.Memory(), FDatastream.Size());
    graphics->DrawImage(&image, x, y);
}

void TGDIPPicture::DrawImageRect(TGPGraphics* graphics, int x, int y, int w, int h) {
    if (FIsEmpty || FDatastream.Size() == 0 || !graphics)
        return;
    TGPImage image(FDatastream.Memory(), FDatastream.Size());
    graphics->DrawImageRect(&image, x, y, w, h);
}

// ---------------------------------------------------------------------------------------------------

TStGDIPPicture::TStGDIPPicture() {
    // Pictures of this class start with transparency off.
    SetTransparent(false);
}

// An empty stream is ignored and the old bytes are kept; otherwise the sizes are read straight
// away.
void TStGDIPPicture::ReadData(TStream* stream) {
    if (!stream || stream->Size() == 0)
        return;
    NewBytes().LoadFromStream(*stream);
    FIsEmpty = false;
    GetImageSizes();
}

void TStGDIPPicture::LoadFromStream(TStream* stream) {
    if (!stream || stream->Size() == 0)
        return;
    TGDIPPictureBase::LoadFromStream(stream);
}

// Any TGDIPPictureBase gives its bytes directly; other graphics and pictures go through their
// saved form.
void TStGDIPPicture::Assign(const TPersistent* source) {
    if (!BeginAssign(source))
        return;
    if (auto* p = dynamic_cast<const TStGDIPPicture*>(source)) {
        AssignBytes(*p);
    } else if (auto* g = dynamic_cast<const TGDIPPictureBase*>(source)) {
        AssignBytes(*g);
    } else if (dynamic_cast<const TGraphic*>(source) || dynamic_cast<const TPicture*>(source)) {
        AssignFramework(source);
    } else {
        NewBytes().Clear();
    }
    GetImageSizes();
}

void TStGDIPPicture::Draw(TCanvas& canvas, const TRect& rect) {
    DrawOnCanvas(canvas, rect, false);
}

// For a BMP drawn transparent, the key is the fixed colour, or in tmAuto the pixel at column 0 of
// the last row, read by a second decode. Low and high are the same colour, so only that exact red,
// green and blue become transparent. Unless `scaled` is set, the image is drawn at its own size at
// rect's corner. Other images always fill rect.
void TStGDIPPicture::DrawDecoded(TGPGraphics* graphics, TGPImage& image, const TGPRectF& rect, bool scaled) {
    FHasAlpha = image.HasAlphaChannel();
    FHasPalette = image.HasPalette();
    FPixelDepth = image.GetPixelDepth();
    FPixelFormat = image.GetPixelFormat();
    FWidth = static_cast<int>(image.GetWidth());
    FHeight = static_cast<int>(image.GetHeight());
    if (image.GetFormat() == ifBMP && Transparent()) {
        ARGB key;
        if (FBitmapTransparentMode == TTransparentMode::tmFixed) {
            key = ColorToARGB(255, FBitmapTransparentColor);
        } else {
            TGPBitmap bmp(FDatastream.Memory(), FDatastream.Size());
            bmp.GetPixel(0, static_cast<std::int32_t>(bmp.GetHeight()) - 1, key);
        }
        TGPImageAttributes attrs;
        attrs.SetColorKey(key, key, ColorAdjustTypeDefault);
        const TGPRectF dst =
            scaled ? rect : TGPRectF{rect.X, rect.Y, static_cast<REAL>(FWidth), static_cast<REAL>(FHeight)};
        graphics->DrawImage(&image, dst, 0, 0, static_cast<REAL>(FWidth), static_cast<REAL>(FHeight),
                            UnitPixel, &attrs);
        return;
    }
    graphics->DrawImageRect(&image, rect);
}

// Passes scaled as false, so a transparent BMP ignores the rectangle's size.
void TStGDIPPicture::GDIPDraw(TGPGraphics* graphics, const TRect& rect) {
    if (FIsEmpty || FDatastream.Size() == 0 || !graphics)
        return;
    TGPImage image(FDatastream.Memory(), FDatastream.Size());
    DrawDecoded(graphics, image,
                TGPRectF{static_cast<REAL>(rect.Left), static_cast<REAL>(rect.Top),
                         static_cast<REAL>(rect.Right - rect.Left),
                         static_cast<REAL>(rect.Bottom - rect.Top)},
                false);
}

// FDrawing stops a draw that reaches this picture again while it is drawing. The guard clears the
// flag on every exit, including exceptions.
void TStGDIPPicture::GDIPDraw(TGPGraphics* graphics, const TGPRectF& rect) {
    if (FDrawing || FIsEmpty || FDatastream.Size() == 0 || !graphics)
        return;
    FDrawing = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{FDrawing};
    TGPImage image(FDatastream.Memory(), FDatastream.Size());
    DrawDecoded(graphics, image, rect, true);
}

// The brush tiles the whole decoded image, which is decoded anew for each fill.
void TStGDIPPicture::FillRect(TGPGraphics* graphics, const TGPRectF& rect) {
    if (FIsEmpty || FDatastream.Size() == 0 || !graphics)
        return;
    TGPImage image(FDatastream.Memory(), FDatastream.Size());
    TGPTextureBrush brush(&image, WrapModeTile);
    graphics->FillRectangle(&brush, rect);
}

void TStGDIPPicture::FillPath(TGPGraphics* graphics, TGPGraphicsPath* path) {
    if (FIsEmpty || FDatastream.Size() == 0 || !graphics)
        return;
    TGPImage image(FDatastream.Memory(), FDatastream.Size());
    TGPTextureBrush brush(&image, WrapModeTile);
    graphics->FillPath(&brush, path);
}

// The sizes come from the header of the file named, chosen by its extension. An unknown extension,
// or a failed read, leaves both at 0, and the unsigned 16-bit values cap each side at 65535.
void TStGDIPPicture::GetImageSizesFromFileName(const std::string& fileName) {
    if (FIsEmpty || FDatastream.Size() == 0)
        return;
    std::uint16_t w = 0, h = 0;
    const std::string ext = UpperExt(fileName);
    if (ext == ".JPG" || ext == ".JPEG")
        GetJPEGSize(fileName, w, h);
    else if (ext == ".PNG")
        GetPNGSize(fileName, w, h);
    else if (ext == ".BMP")
        GetBMPSize(fileName, w, h);
    else if (ext == ".TIFF" || ext == ".TIF") // the short extension is the same format
        GetTIFFSize(fileName, w, h);
    else if (ext == ".GIF")
        GetGIFSize(fileName, w, h);
    FWidth = w;
    FHeight = h;
    FSizesKnown = false; // the file's header by its name, not the bytes: GetImageSizes reads them again
}

} // namespace kv
