/*
 * Implements a plot control that owns one master manager holding a separate object manager for
 * each kind of plot object, and hands out those objects by index or name. The control registers
 * its streamed properties and events. It turns each manager and image list into a text layout
 * value, and turns the master's change, insert and remove callbacks and the objects' host calls
 * into user events; each event carries the object's index within its own manager. During a layout
 * read the layout manager is disabled and updates are held until Loaded. The destructor flags
 * destruction before the master is freed, so that frees raise no events.
 */
#include "plot/gPlotComponent.h"

#include "plot/gPlotLayoutManager.h"
#include "plot/gPlotTranslation.h"
#include "plot/gPropStream.h"
#include "plot/gPropText.h"
#include "plot/gXYPlotChannel.h"

#include "platform/gui/Layout.h"

#include <QDateTime>
#include <QImage>

#include <algorithm>
#include <cctype>

namespace kv {

// The parameter's value is unused: only its enumeration type picks which list of identifier
// strings is returned, and the strings come in the order written here.
std::vector<std::string> EnumIdents(TgPlotDataFileFormat) {
    return {"ipdffText", "ipdffCompactInterval"};
}
std::vector<std::string> EnumIdents(TgPlotImageFormatStyle) {
    return {"ipifBitmap", "ipifEnhancedMetaFile", "ipifJPEG", "ipifPNG"};
}
std::vector<std::string> EnumIdents(TgFillDirection) {
    return {"ifdTopBottom",          "ifdBottomTop",          "ifdLeftRight",
            "ifdRightLeft",          "ifdTopLeftBottomRight", "ifdBottomRightTopLeft",
            "ifdBottomLeftTopRight", "ifdTopRightBottomLeft", "ifdRectangleOut",
            "ifdRectangleIn",        "ifdCircleOut",          "ifdCircleIn"};
}

namespace {

// The manager a layout value names, looked up when the value is read or written.
template <TgPlotObjectManagerCustom* (*Get)(const TgPlotComponent&)> struct PlotCompManagerValue {
    // Get is a function pointer fixed at compile time, so one instantiation exists per manager
    // getter; the text is whatever ManagerText writes for that manager.
    static std::string Read(const TgPlotComponent& c) { return c.ManagerText(Get(c)); }
    // Parsing goes through SetManagerText, which wraps the read in ReadLayoutValue so that the
    // layout is not rebuilt halfway through.
    static void Write(TgPlotComponent& c, const std::string& text) { c.SetManagerText(Get(c), text); }
    // A missing manager or one with no objects is not stored, so empty managers add nothing to the
    // layout text.
    static bool Stored(const TgPlotComponent& c) { return Get(c) && Get(c)->Count() != 0; }
};

// Expands to a free function per manager, PlotCompXxx, that asks the component's master for that
// manager; a free function is needed because PlotCompManagerValue takes it as a template argument.
#define KV_PLOT_MANAGER_GETTER(Name)                                                                         \
    TgPlotObjectManagerCustom* PlotComp##Name(const TgPlotComponent& c) {                                    \
        return c.Master()->Name();                                                                           \
    }
KV_PLOT_MANAGER_GETTER(ToolBarManager)
KV_PLOT_MANAGER_GETTER(LegendManager)
KV_PLOT_MANAGER_GETTER(TableManager)
KV_PLOT_MANAGER_GETTER(XAxisManager)
KV_PLOT_MANAGER_GETTER(YAxisManager)
KV_PLOT_MANAGER_GETTER(ChannelManager)
KV_PLOT_MANAGER_GETTER(DataViewManager)
KV_PLOT_MANAGER_GETTER(DataCursorManager)
KV_PLOT_MANAGER_GETTER(LimitManager)
KV_PLOT_MANAGER_GETTER(LabelManager)
#undef KV_PLOT_MANAGER_GETTER

template <int N> struct PlotCompImageListValue {
    // N is one of 0, 1, 2, matching the three registered ImageList properties, so ImageListText
    // never hits its index error through this path.
    static std::string Read(const TgPlotComponent& c) { return c.ImageListText(N); }
    static void Write(TgPlotComponent& c, const std::string& text) { c.SetImageListText(N, text); }
    static bool Stored(const TgPlotComponent& c) {
        // GetImageList is not const, hence the const_cast; an empty list is not stored.
        return const_cast<TgPlotComponent&>(c).GetImageList(N)->Count() != 0;
    }
};

// Every kind's factory, so that the plot creates the library's own classes whatever was registered
// under their names before, and so that every kind's unit is linked into a program that has a plot.
void PlotCompRegisterKinds() {
    // Runs on every construction, so each plot re-registers every kind; the axis and data view
    // kinds register through their own helpers, and the rest by class name.
    gRegisterPlotAxisClasses();
    gRegisterPlotDataViewClass();
    gRegisterPlotObjectClassOf<TgPlotToolBar>("TgPlotToolBar");
    gRegisterPlotObjectClassOf<TgPlotLegend>("TgPlotLegend");
    gRegisterPlotObjectClassOf<TgPlotLabel>("TgPlotLabel");
    gRegisterPlotObjectClassOf<TgPlotDataCursor>("TgPlotDataCursor");
    gRegisterPlotObjectClassOf<TgPlotLimit>("TgPlotLimit");
    gRegisterPlotObjectClassOf<TgPlotAnnotation>("TgPlotAnnotation");
    gRegisterPlotObjectClassOf<TgXYPlotChannel>("TgXYPlotChannel");
}

// A typed manager holds objects of its kind only: the item is never null.
template <class T> T* PlotCompItem(TgPlotObjectManagerCustom* manager, int index) {
    // dynamic_cast to a reference throws std::bad_cast if the manager holds an object of another
    // class, rather than returning a pointer of the wrong type.
    return &dynamic_cast<T&>(*manager->GetItem(index));
}

template <class T> T* PlotCompByName(TgPlotObjectManagerCustom* manager, const std::string& name) {
    // Yields null both when no object has that name and when the named object is not a T, because
    // a pointer dynamic_cast of null or of a mismatched type is null.
    return dynamic_cast<T*>(manager->GetObjectByName(name));
}

} // namespace

KV_REGISTER_CLASS(TgPlotComponent, TgCustomComponent, b) {
    using P = TgPlotComponent;
    // The published properties are registered first, each with its getter and setter; Default
    // supplies the value the registry treats as the default.
    b.Prop("AutoFrameRate", &P::AutoFrameRate, &P::SetAutoFrameRate).Default(true);
    b.Prop("DataViewZHorz", &P::DataViewZHorz, &P::SetDataViewZHorz);
    b.Prop("DataViewZVert", &P::DataViewZVert, &P::SetDataViewZVert);
    b.Prop("XYAxesReverse", &P::XYAxesReverse, &P::SetXYAxesReverse).Default(false);
    b.Prop("UserCanEditObjects", &P::UserCanEditObjects, &P::SetUserCanEditObjects).Default(true);
    b.Prop("UserCanAddRemoveChannels", &P::UserCanAddRemoveChannels, &P::SetUserCanAddRemoveChannels)
        .Default(false);
    b.Prop("OuterMarginLeft", &P::OuterMarginLeft, &P::SetOuterMarginLeft).Default(5);
    b.Prop("OuterMarginTop", &P::OuterMarginTop, &P::SetOuterMarginTop).Default(5);
    b.Prop("OuterMarginRight", &P::OuterMarginRight, &P::SetOuterMarginRight).Default(5);
    b.Prop("OuterMarginBottom", &P::OuterMarginBottom, &P::SetOuterMarginBottom).Default(5);
    b.Prop("PrintOrientation", &P::PrintOrientation, &P::SetPrintOrientation)
        .Default(TPrinterOrientation::poLandscape);
    b.Prop("PrintMarginLeft", &P::PrintMarginLeft, &P::SetPrintMarginLeft);
    b.Prop("PrintMarginTop", &P::PrintMarginTop, &P::SetPrintMarginTop);
    b.Prop("PrintMarginRight", &P::PrintMarginRight, &P::SetPrintMarginRight);
    b.Prop("PrintMarginBottom", &P::PrintMarginBottom, &P::SetPrintMarginBottom);
    b.Prop("PrintShowDialog", &P::PrintShowDialog, &P::SetPrintShowDialog).Default(true);
    b.Prop("PrintDocumentName", &P::PrintDocumentName, &P::SetPrintDocumentName);
    b.Prop("PrinterName", &P::PrinterName, &P::SetPrinterName);
    b.Prop("HintsPause", &P::HintsPause, &P::SetHintsPause).Default(500);
    b.Prop("HintsHidePause", &P::HintsHidePause, &P::SetHintsHidePause).Default(2500);
    b.Prop("HintsShow", &P::HintsShow, &P::SetHintsShow).Default(true);
    b.Prop("HintsFont", &P::HintsFont, &P::SetHintsFont);
    b.Prop("EditorFormStyle", &P::EditorFormStyle, &P::SetEditorFormStyle)
        .Default(TgPlotFormStyle::ipfsModal);
    b.Prop("CopyToClipBoardFormat", &P::CopyToClipBoardFormat, &P::SetCopyToClipBoardFormat)
        .Default(TgPlotExportFormat::ipefMetaFile);
    b.Prop("TitleVisible", &P::TitleVisible, &P::SetTitleVisible).Default(true);
    b.Prop("TitleText", &P::TitleText, &P::SetTitleText);
    b.Prop("TitleFont", &P::TitleFont, &P::SetTitleFont);
    b.Prop("TitleMargin", &P::TitleMargin, &P::SetTitleMargin);
    b.Prop("LogFileName", &P::LogFileName, &P::SetLogFileName);
    b.Prop("LogBufferSize", &P::LogBufferSize, &P::SetLogBufferSize).Default(0);
    b.Prop("AnnotationDefaultFont", &P::AnnotationDefaultFont, &P::SetAnnotationDefaultFont);
    b.Prop("AnnotationDefaultBrushStlye", &P::AnnotationDefaultBrushStlye, &P::SetAnnotationDefaultBrushStlye)
        .Default(TBrushStyle::bsSolid);
    // Colour properties also get the colour identifier list under the type name TColor, so they
    // can be written as names as well as numbers.
    b.Prop("AnnotationDefaultBrushColor", &P::AnnotationDefaultBrushColor, &P::SetAnnotationDefaultBrushColor)
        .Default(clWhite)
        .Idents(ColorIdents(), "TColor");
    b.Prop("AnnotationDefaultPenStlye", &P::AnnotationDefaultPenStlye, &P::SetAnnotationDefaultPenStlye)
        .Default(TPenStyle::psSolid);
    b.Prop("AnnotationDefaultPenColor", &P::AnnotationDefaultPenColor, &P::SetAnnotationDefaultPenColor)
        .Default(clWhite)
        .Idents(ColorIdents(), "TColor");
    b.Prop("AnnotationDefaultPenWidth", &P::AnnotationDefaultPenWidth, &P::SetAnnotationDefaultPenWidth)
        .Default(1);
    b.Prop("AnnotationDefaultReference", &P::AnnotationDefaultReference, &P::SetAnnotationDefaultReference)
        .Default(TgPlotReferenceType::iprtDataView);
    b.Prop("AnnotationDefaultReferencePositionX", &P::AnnotationDefaultReferencePositionX,
           &P::SetAnnotationDefaultReferencePositionX)
        .Default(TgPlotReferenceIndividual::ipriAuto);
    b.Prop("AnnotationDefaultReferencePositionY", &P::AnnotationDefaultReferencePositionY,
           &P::SetAnnotationDefaultReferencePositionY)
        .Default(TgPlotReferenceIndividual::ipriAuto);
    b.Prop("AnnotationDefaultReferenceSizeX", &P::AnnotationDefaultReferenceSizeX,
           &P::SetAnnotationDefaultReferenceSizeX)
        .Default(TgPlotReferenceIndividual::ipriAuto);
    b.Prop("AnnotationDefaultReferenceSizeY", &P::AnnotationDefaultReferenceSizeY,
           &P::SetAnnotationDefaultReferenceSizeY)
        .Default(TgPlotReferenceIndividual::ipriAuto);
    b.Prop("ClipAnnotationsToAxes", &P::ClipAnnotationsToAxes, &P::SetClipAnnotationsToAxes).Default(true);
    b.Prop("BackGroundGradientEnabled", &P::BackGroundGradientEnabled, &P::SetBackGroundGradientEnabled)
        .Default(false);
    b.Prop("BackGroundGradientDirection", &P::BackGroundGradientDirection, &P::SetBackGroundGradientDirection)
        .Default(TgFillDirection::ifdTopBottom);
    b.Prop("BackGroundGradientStartColor", &P::BackGroundGradientStartColor,
           &P::SetBackGroundGradientStartColor)
        .Default(clBlue)
        .Idents(ColorIdents(), "TColor");
    b.Prop("BackGroundGradientStopColor", &P::BackGroundGradientStopColor, &P::SetBackGroundGradientStopColor)
        .Default(clBlack)
        .Idents(ColorIdents(), "TColor");
    b.Prop("DataFileColumnSeparator", &P::DataFileColumnSeparator, &P::SetDataFileColumnSeparator)
        .Default(TgPlotDataFileColumnSeparator::ipdfcsTab);
    b.Prop("DataFileFormat", &P::DataFileFormat, &P::SetDataFileFormat)
        .Default(TgPlotDataFileFormat::ipdffText);
    b.Prop("DefaultSaveImageDirectory", &P::DefaultSaveImageDirectory, &P::SetDefaultSaveImageDirectory);
    b.Prop("DefaultSaveImageFormat", &P::DefaultSaveImageFormat, &P::SetDefaultSaveImageFormat)
        .Default(TgPlotImageFormatStyle::ipifBitmap);
    b.Prop("DefaultPropertyDirectory", &P::DefaultPropertyDirectory, &P::SetDefaultPropertyDirectory);
    b.Prop("DefaultDataDirectory", &P::DefaultDataDirectory, &P::SetDefaultDataDirectory);
    b.Prop("DefaultAnnotationDirectory", &P::DefaultAnnotationDirectory, &P::SetDefaultAnnotationDirectory);
    b.Prop("DifferentialPropertySave", &P::DifferentialPropertySave, &P::SetDifferentialPropertySave)
        .Default(false);
    b.Prop("BackGroundColor", &P::BackGroundColor, &P::SetBackGroundColor)
        .Default(clBlack)
        .Idents(ColorIdents(), "TColor");
    b.Prop("BorderStyle", &P::BorderStyle, &P::SetBorderStyle).Default(TgBevelStyle::ibsLowered);

    // The layout's own values, after the published properties.
    b.Prop("ImageList0", &PlotCompImageListValue<0>::Read, &PlotCompImageListValue<0>::Write)
        .Stored(&PlotCompImageListValue<0>::Stored);
    b.Prop("ImageList1", &PlotCompImageListValue<1>::Read, &PlotCompImageListValue<1>::Write)
        .Stored(&PlotCompImageListValue<1>::Stored);
    b.Prop("ImageList2", &PlotCompImageListValue<2>::Read, &PlotCompImageListValue<2>::Write)
        .Stored(&PlotCompImageListValue<2>::Stored);
// Registers one layout value per manager under the manager's own name, reusing the PlotCompXxx
// getters defined above; the names must match the list in AddSaveExclusions.
#define KV_PLOT_MANAGER_VALUE(Name)                                                                          \
    b.Prop(#Name, &PlotCompManagerValue<&PlotComp##Name>::Read,                                              \
           &PlotCompManagerValue<&PlotComp##Name>::Write)                                                    \
        .Stored(&PlotCompManagerValue<&PlotComp##Name>::Stored)
    KV_PLOT_MANAGER_VALUE(ToolBarManager);
    KV_PLOT_MANAGER_VALUE(LegendManager);
    KV_PLOT_MANAGER_VALUE(TableManager);
    KV_PLOT_MANAGER_VALUE(XAxisManager);
    KV_PLOT_MANAGER_VALUE(YAxisManager);
    KV_PLOT_MANAGER_VALUE(ChannelManager);
    KV_PLOT_MANAGER_VALUE(DataViewManager);
    KV_PLOT_MANAGER_VALUE(DataCursorManager);
    KV_PLOT_MANAGER_VALUE(LimitManager);
    KV_PLOT_MANAGER_VALUE(LabelManager);
#undef KV_PLOT_MANAGER_VALUE
    // The translation manager has its own text accessors on the component, so it is registered
    // with a lambda instead of PlotCompManagerValue; it is stored only when it holds entries.
    b.Prop("TranslationManager", &P::TranslationManagerText, &P::SetTranslationManagerText)
        .Stored([](const P& c) { return c.Master()->TranslationManager()->Count() != 0; });

    using E = TgPlotComponent;
// Each event is registered under the name of the member it binds, so the streamed name and the
// field always agree.
#define KV_PLOT_EVENT(Name) b.Event(#Name, &E::Name)
    KV_PLOT_EVENT(OnMouseDownChannel);
    KV_PLOT_EVENT(OnMouseDownXAxis);
    KV_PLOT_EVENT(OnMouseDownYAxis);
    KV_PLOT_EVENT(OnMouseDownDataCursor);
    KV_PLOT_EVENT(OnMouseDownDataView);
    KV_PLOT_EVENT(OnMouseDownLegend);
    KV_PLOT_EVENT(OnMouseDownLimit);
    KV_PLOT_EVENT(OnMouseDownAnnotation);
    KV_PLOT_EVENT(OnMouseMoveChannel);
    KV_PLOT_EVENT(OnMouseMoveXAxis);
    KV_PLOT_EVENT(OnMouseMoveYAxis);
    KV_PLOT_EVENT(OnMouseMoveDataCursor);
    KV_PLOT_EVENT(OnMouseMoveDataView);
    KV_PLOT_EVENT(OnMouseMoveLegend);
    KV_PLOT_EVENT(OnMouseMoveLimit);
    KV_PLOT_EVENT(OnMouseMoveAnnotation);
    KV_PLOT_EVENT(OnMouseUpChannel);
    KV_PLOT_EVENT(OnMouseUpXAxis);
    KV_PLOT_EVENT(OnMouseUpYAxis);
    KV_PLOT_EVENT(OnMouseUpDataCursor);
    KV_PLOT_EVENT(OnMouseUpDataView);
    KV_PLOT_EVENT(OnMouseUpLegend);
    KV_PLOT_EVENT(OnMouseUpLimit);
    KV_PLOT_EVENT(OnMouseUpAnnotation);
    KV_PLOT_EVENT(OnMouseWheelChannel);
    KV_PLOT_EVENT(OnMouseWheelXAxis);
    KV_PLOT_EVENT(OnMouseWheelYAxis);
    KV_PLOT_EVENT(OnMouseWheelDataCursor);
    KV_PLOT_EVENT(OnMouseWheelDataView);
    KV_PLOT_EVENT(OnMouseWheelLegend);
    KV_PLOT_EVENT(OnMouseWheelLimit);
    KV_PLOT_EVENT(OnMouseWheelAnnotation);
    KV_PLOT_EVENT(OnClickChannel);
    KV_PLOT_EVENT(OnClickXAxis);
    KV_PLOT_EVENT(OnClickYAxis);
    KV_PLOT_EVENT(OnClickDataCursor);
    KV_PLOT_EVENT(OnClickDataView);
    KV_PLOT_EVENT(OnClickLegend);
    KV_PLOT_EVENT(OnClickLimit);
    KV_PLOT_EVENT(OnClickAnnotation);
    KV_PLOT_EVENT(OnDblClickChannel);
    KV_PLOT_EVENT(OnDblClickXAxis);
    KV_PLOT_EVENT(OnDblClickYAxis);
    KV_PLOT_EVENT(OnDblClickDataCursor);
    KV_PLOT_EVENT(OnDblClickDataView);
    KV_PLOT_EVENT(OnDblClickLegend);
    KV_PLOT_EVENT(OnDblClickLimit);
    KV_PLOT_EVENT(OnDblClickAnnotation);
    KV_PLOT_EVENT(OnMouseDownDataPoint);
    KV_PLOT_EVENT(OnMouseMoveDataPoint);
    KV_PLOT_EVENT(OnMouseUpDataPoint);
    KV_PLOT_EVENT(OnClickDataPoint);
    KV_PLOT_EVENT(OnDblClickDataPoint);
    KV_PLOT_EVENT(OnDataPointMoved);
    KV_PLOT_EVENT(OnGotFocusChannel);
    KV_PLOT_EVENT(OnGotFocusXAxis);
    KV_PLOT_EVENT(OnGotFocusYAxis);
    KV_PLOT_EVENT(OnGotFocusDataCursor);
    KV_PLOT_EVENT(OnGotFocusDataView);
    KV_PLOT_EVENT(OnGotFocusLegend);
    KV_PLOT_EVENT(OnGotFocusAnnotation);
    KV_PLOT_EVENT(OnLostFocusChannel);
    KV_PLOT_EVENT(OnLostFocusXAxis);
    KV_PLOT_EVENT(OnLostFocusYAxis);
    KV_PLOT_EVENT(OnLostFocusDataCursor);
    KV_PLOT_EVENT(OnLostFocusDataView);
    KV_PLOT_EVENT(OnLostFocusLegend);
    KV_PLOT_EVENT(OnLostFocusAnnotation);
    KV_PLOT_EVENT(OnGetMouseCursorChannel);
    KV_PLOT_EVENT(OnGetMouseCursorXAxis);
    KV_PLOT_EVENT(OnGetMouseCursorYAxis);
    KV_PLOT_EVENT(OnGetMouseCursorDataCursor);
    KV_PLOT_EVENT(OnGetMouseCursorDataView);
    KV_PLOT_EVENT(OnGetMouseCursorLegend);
    KV_PLOT_EVENT(OnGetMouseCursorLimit);
    KV_PLOT_EVENT(OnGetMouseCursorTable);
    KV_PLOT_EVENT(OnGetMouseCursorAnnotation);
    KV_PLOT_EVENT(OnPopupMenuChannel);
    KV_PLOT_EVENT(OnPopupMenuXAxis);
    KV_PLOT_EVENT(OnPopupMenuYAxis);
    KV_PLOT_EVENT(OnPopupMenuDataCursor);
    KV_PLOT_EVENT(OnPopupMenuDataView);
    KV_PLOT_EVENT(OnPopupMenuLegend);
    KV_PLOT_EVENT(OnPopupMenuLimit);
    KV_PLOT_EVENT(OnPopupMenuAnnotation);
    KV_PLOT_EVENT(OnAddChannel);
    KV_PLOT_EVENT(OnAddXAxis);
    KV_PLOT_EVENT(OnAddYAxis);
    KV_PLOT_EVENT(OnAddDataCursor);
    KV_PLOT_EVENT(OnAddDataView);
    KV_PLOT_EVENT(OnAddLegend);
    KV_PLOT_EVENT(OnAddLimit);
    KV_PLOT_EVENT(OnAddTable);
    KV_PLOT_EVENT(OnAddAnnotation);
    KV_PLOT_EVENT(OnRemoveChannel);
    KV_PLOT_EVENT(OnRemoveXAxis);
    KV_PLOT_EVENT(OnRemoveYAxis);
    KV_PLOT_EVENT(OnRemoveDataCursor);
    KV_PLOT_EVENT(OnRemoveDataView);
    KV_PLOT_EVENT(OnRemoveLegend);
    KV_PLOT_EVENT(OnRemoveLimit);
    KV_PLOT_EVENT(OnRemoveTable);
    KV_PLOT_EVENT(OnRemoveAnnotation);
    KV_PLOT_EVENT(OnXAxisMinChange);
    KV_PLOT_EVENT(OnYAxisMinChange);
    KV_PLOT_EVENT(OnXAxisSpanChange);
    KV_PLOT_EVENT(OnYAxisSpanChange);
    KV_PLOT_EVENT(OnXAxisMinSpanChange);
    KV_PLOT_EVENT(OnYAxisMinSpanChange);
    KV_PLOT_EVENT(OnXAxisMinSpanChangeFinished);
    KV_PLOT_EVENT(OnYAxisMinSpanChangeFinished);
    KV_PLOT_EVENT(OnXAxisCustomizeLabel);
    KV_PLOT_EVENT(OnYAxisCustomizeLabel);
    KV_PLOT_EVENT(OnXAxisCustomizeHint);
    KV_PLOT_EVENT(OnYAxisCustomizeHint);
    KV_PLOT_EVENT(OnDataCursorCustomizeHint);
    KV_PLOT_EVENT(OnDataPointCustomizeHint);
    KV_PLOT_EVENT(OnToolBarCustomizeHint);
    KV_PLOT_EVENT(OnBeforeToolBarButtonClick);
    KV_PLOT_EVENT(OnToolBarButtonClick);
    KV_PLOT_EVENT(OnDataCursorChange);
    KV_PLOT_EVENT(OnBeforeDataCursorUpdate);
    KV_PLOT_EVENT(OnLimitLine1PositionChange);
    KV_PLOT_EVENT(OnLimitLine2PositionChange);
    KV_PLOT_EVENT(OnAnnotationCoordinatesChange);
    KV_PLOT_EVENT(OnAnnotationMoveUser);
    KV_PLOT_EVENT(OnAnnotationResizeUser);
    KV_PLOT_EVENT(OnAnnotationCoordinatesChangeFinished);
    KV_PLOT_EVENT(OnBeforeZoomBox);
    KV_PLOT_EVENT(OnBeforeLoadProperties);
    KV_PLOT_EVENT(OnAfterLoadProperties);
    KV_PLOT_EVENT(OnAfterSaveProperties);
    KV_PLOT_EVENT(OnAfterLoadData);
    KV_PLOT_EVENT(OnAfterSaveData);
    KV_PLOT_EVENT(OnBeforePrint);
    KV_PLOT_EVENT(OnBeforePrintPage);
    KV_PLOT_EVENT(OnAfterPrint);
    KV_PLOT_EVENT(OnAfterOpenEditor);
    KV_PLOT_EVENT(OnAfterCloseEditor);
    KV_PLOT_EVENT(OnAfterPaint);
#undef KV_PLOT_EVENT
}

// ---------------------------------------------------------------------------------------------------
// Construction

TgPlotComponent::TgPlotComponent(TComponent* owner) : TgCustomComponent(owner) {
    // Registering the kinds before the master exists means any object the master creates comes
    // from the library's own factories.
    PlotCompRegisterKinds();
    // New plots start at 500 by 200 pixels with a black background, a lowered bevel and a 60
    // frame-per-second update rate that adjusts itself.
    SetBounds(0, 0, 500, 200);
    FBackGroundColor = clBlack;
    FBorderStyle = TgBevelStyle::ibsLowered;
    FUpdateFrameRate = 60;
    FAutoFrameRate = true;
    FMaster = std::make_unique<TgPlotMasterManager>(this);
    // The master reports changes, removals and insertions through these callbacks; each forwards
    // to the Notification methods below, which turn them into repaint flags and user events.
    FMaster->OnChange = [this](TObject* s) { NotificationChangeObject(s); };
    FMaster->OnRemove = [this](TObject* s) { NotificationRemoveObject(s); };
    FMaster->OnInsert = [this](TObject* s) { NotificationInsertObject(s); };
    // Repaint requests from the master are dropped once destruction has begun, so nothing is
    // painted while objects are being freed.
    FMaster->OnInvalidateNow = [this](TObject*) {
        if (!IsDestroying())
            InvalidateNow();
    };
    FPopupMenu = std::make_unique<TPopupMenu>(nullptr);
    FHintsFont = std::make_unique<TFont>();
    // Each of the three image lists starts with 24 by 24 images; ImageListAdd resizes a list to
    // its first image.
    for (auto& list : FImageLists)
        list = std::make_unique<TImageList>(24, 24);
    FAnnotationDefaultFont = std::make_unique<TFont>();
    FAnnotationDefaultFont->SetColor(clWhite);
    // A one by one pixel bitmap serves only as the canvas HintCanvas returns, for measuring hint
    // text.
    FMeasureBitmap = std::make_unique<TBitmap>(1, 1);
    // The component's internal timer drives hint display through HintTimerTick.
    OnInternalTimer = [this](TObject*) { HintTimerTick(); };
}

TgPlotComponent::~TgPlotComponent() {
    // Destroying is set first so that the notification handlers return early or skip their events
    // while the master tears down its objects.
    Destroying();
    // The timer is stopped so that no hint tick runs against objects being freed.
    TimerStop();
    // A null argument clears every held mouse, click and hint pointer at once.
    ForgetMouseObjects(nullptr);
    FAxesCollisionList.clear();
    // Every object still reports its removal, so that no manager keeps an object that is gone; the
    // plot raises no events on the way out. The master stays reachable while it frees its managers.
    delete FMaster.get();
    (void)FMaster.release();
}

TgPlotLayoutManager* TgPlotComponent::LayoutManager() const {
    // Null once the master has been released in the destructor, so callers that may run then must
    // check.
    return FMaster ? FMaster->LayoutManager() : nullptr;
}

TgPlotObjectManager* TgPlotComponent::PlotObjectManager() const {
    return FMaster ? FMaster->PlotObjectManager() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Object access

int TgPlotComponent::ChannelCount() {
    // Every kind below follows one pattern: counts and lookups go to that kind's manager, Add goes
    // through the master, Delete frees the object itself, and RemoveAll clears the manager, with a
    // repaint after each removal.
    return FMaster->ChannelManager()->Count();
}
TgPlotChannelCustom* TgPlotComponent::GetChannel(int index) {
    // Throws std::bad_cast through PlotCompItem if the channel manager holds an object that is not
    // a TgPlotChannelCustom.
    return PlotCompItem<TgPlotChannelCustom>(FMaster->ChannelManager(), index);
}
int TgPlotComponent::GetChannelIndexByName(const std::string& name) {
    return FMaster->ChannelManager()->GetIndexByName(name);
}
TgPlotChannelCustom* TgPlotComponent::GetChannelByName(const std::string& name) {
    // Null when no channel has the name or the named object is not a channel.
    return PlotCompByName<TgPlotChannelCustom>(FMaster->ChannelManager(), name);
}
int TgPlotComponent::AddChannel() {
    // Returns the new channel's index in the channel manager; its class is the one last set
    // through SetChannelClass.
    return FMaster->AddChannel();
}
void TgPlotComponent::DeleteChannel(int index) {
    // Deleting the object makes it report its removal, which takes it out of the manager and
    // raises OnRemoveChannel through NotificationRemoveObject.
    delete FMaster->ChannelManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllChannels() {
    // Clearing the manager frees its channels, each reporting its removal as it goes, and the
    // repaint then shows the emptied plot.
    FMaster->ChannelManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::XAxisCount() {
    return FMaster->XAxisManager()->Count();
}
TgPlotAxis* TgPlotComponent::GetXAxis(int index) {
    // X axes are looked up only in the X axis manager, so the index is the position among X axes,
    // not among all axes.
    return PlotCompItem<TgPlotAxis>(FMaster->XAxisManager(), index);
}
int TgPlotComponent::GetXAxisIndexByName(const std::string& name) {
    return FMaster->XAxisManager()->GetIndexByName(name);
}
TgPlotAxis* TgPlotComponent::GetXAxisByName(const std::string& name) {
    return PlotCompByName<TgPlotAxis>(FMaster->XAxisManager(), name);
}
int TgPlotComponent::AddXAxis() {
    return FMaster->AddXAxis();
}
void TgPlotComponent::DeleteXAxis(int index) {
    delete FMaster->XAxisManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllXAxes() {
    FMaster->XAxisManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::YAxisCount() {
    return FMaster->YAxisManager()->Count();
}
TgPlotAxis* TgPlotComponent::GetYAxis(int index) {
    // Y axes have their own manager and index range, separate from the X axes.
    return PlotCompItem<TgPlotAxis>(FMaster->YAxisManager(), index);
}
int TgPlotComponent::GetYAxisIndexByName(const std::string& name) {
    return FMaster->YAxisManager()->GetIndexByName(name);
}
TgPlotAxis* TgPlotComponent::GetYAxisByName(const std::string& name) {
    return PlotCompByName<TgPlotAxis>(FMaster->YAxisManager(), name);
}
int TgPlotComponent::AddYAxis() {
    return FMaster->AddYAxis();
}
void TgPlotComponent::DeleteYAxis(int index) {
    delete FMaster->YAxisManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllYAxes() {
    FMaster->YAxisManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::DataViewCount() {
    return FMaster->DataViewManager()->Count();
}
TgPlotDataView* TgPlotComponent::GetDataView(int index) {
    // Data views are typed as TgPlotDataView; PlotCompItem throws if the manager holds another
    // class.
    return PlotCompItem<TgPlotDataView>(FMaster->DataViewManager(), index);
}
int TgPlotComponent::GetDataViewIndexByName(const std::string& name) {
    return FMaster->DataViewManager()->GetIndexByName(name);
}
TgPlotDataView* TgPlotComponent::GetDataViewByName(const std::string& name) {
    return PlotCompByName<TgPlotDataView>(FMaster->DataViewManager(), name);
}
int TgPlotComponent::AddDataView() {
    return FMaster->AddDataView();
}
void TgPlotComponent::DeleteDataView(int index) {
    delete FMaster->DataViewManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllDataViews() {
    FMaster->DataViewManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::DataCursorCount() {
    return FMaster->DataCursorManager()->Count();
}
TgPlotDataCursor* TgPlotComponent::GetDataCursor(int index) {
    // Data cursor indexes are the ones passed to the OnXxxDataCursor events, since IndexOf finds
    // cursors in this same manager.
    return PlotCompItem<TgPlotDataCursor>(FMaster->DataCursorManager(), index);
}
int TgPlotComponent::GetDataCursorIndexByName(const std::string& name) {
    return FMaster->DataCursorManager()->GetIndexByName(name);
}
TgPlotDataCursor* TgPlotComponent::GetDataCursorByName(const std::string& name) {
    return PlotCompByName<TgPlotDataCursor>(FMaster->DataCursorManager(), name);
}
int TgPlotComponent::AddDataCursor() {
    return FMaster->AddDataCursor();
}
void TgPlotComponent::DeleteDataCursor(int index) {
    delete FMaster->DataCursorManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllDataCursors() {
    FMaster->DataCursorManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::LegendCount() {
    return FMaster->LegendManager()->Count();
}
TgPlotLegend* TgPlotComponent::GetLegend(int index) {
    // Legend index 0 is the one AddDefaultObjects creates, when the manager was empty before it
    // ran.
    return PlotCompItem<TgPlotLegend>(FMaster->LegendManager(), index);
}
int TgPlotComponent::GetLegendIndexByName(const std::string& name) {
    return FMaster->LegendManager()->GetIndexByName(name);
}
TgPlotLegend* TgPlotComponent::GetLegendByName(const std::string& name) {
    return PlotCompByName<TgPlotLegend>(FMaster->LegendManager(), name);
}
int TgPlotComponent::AddLegend() {
    return FMaster->AddLegend();
}
void TgPlotComponent::DeleteLegend(int index) {
    delete FMaster->LegendManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllLegends() {
    FMaster->LegendManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::TableCount() {
    return FMaster->TableManager()->Count();
}
TgPlotTable* TgPlotComponent::GetTable(int index) {
    // Tables map to TEventKind::Table, so they raise add, remove and cursor events but no click,
    // mouse or focus events.
    return PlotCompItem<TgPlotTable>(FMaster->TableManager(), index);
}
int TgPlotComponent::GetTableIndexByName(const std::string& name) {
    return FMaster->TableManager()->GetIndexByName(name);
}
TgPlotTable* TgPlotComponent::GetTableByName(const std::string& name) {
    return PlotCompByName<TgPlotTable>(FMaster->TableManager(), name);
}
int TgPlotComponent::AddTable() {
    return FMaster->AddTable();
}
void TgPlotComponent::DeleteTable(int index) {
    delete FMaster->TableManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllTables() {
    FMaster->TableManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::ToolBarCount() {
    return FMaster->ToolBarManager()->Count();
}
TgPlotToolBar* TgPlotComponent::GetToolBar(int index) {
    // Tool bar 0 is the one the select and zoom box queries below read; other tool bars are not
    // consulted there.
    return PlotCompItem<TgPlotToolBar>(FMaster->ToolBarManager(), index);
}
int TgPlotComponent::GetToolBarIndexByName(const std::string& name) {
    return FMaster->ToolBarManager()->GetIndexByName(name);
}
TgPlotToolBar* TgPlotComponent::GetToolBarByName(const std::string& name) {
    return PlotCompByName<TgPlotToolBar>(FMaster->ToolBarManager(), name);
}
int TgPlotComponent::AddToolBar() {
    return FMaster->AddToolBar();
}
void TgPlotComponent::DeleteToolBar(int index) {
    delete FMaster->ToolBarManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllToolBars() {
    FMaster->ToolBarManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::LimitCount() {
    return FMaster->LimitManager()->Count();
}
TgPlotLimit* TgPlotComponent::GetLimit(int index) {
    // Limits have no focus events; the focus tables leave their slot empty.
    return PlotCompItem<TgPlotLimit>(FMaster->LimitManager(), index);
}
int TgPlotComponent::GetLimitIndexByName(const std::string& name) {
    return FMaster->LimitManager()->GetIndexByName(name);
}
TgPlotLimit* TgPlotComponent::GetLimitByName(const std::string& name) {
    return PlotCompByName<TgPlotLimit>(FMaster->LimitManager(), name);
}
int TgPlotComponent::AddLimit() {
    return FMaster->AddLimit();
}
void TgPlotComponent::DeleteLimit(int index) {
    delete FMaster->LimitManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllLimits() {
    FMaster->LimitManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::LabelCount() {
    return FMaster->LabelManager()->Count();
}
TgPlotLabel* TgPlotComponent::GetLabel(int index) {
    return PlotCompItem<TgPlotLabel>(FMaster->LabelManager(), index);
}
int TgPlotComponent::GetLabelIndexByName(const std::string& name) {
    return FMaster->LabelManager()->GetIndexByName(name);
}
TgPlotLabel* TgPlotComponent::GetLabelByName(const std::string& name) {
    return PlotCompByName<TgPlotLabel>(FMaster->LabelManager(), name);
}
int TgPlotComponent::AddLabel() {
    return FMaster->AddLabel();
}
void TgPlotComponent::DeleteLabel(int index) {
    // Label 0 is kept as the plot title, which the Title properties read and write; asking to
    // delete it throws before anything is freed.
    if (index == 0)
        throw EKvError("Label Index 0 can not be Deleted (Resevered for Title)");
    // Unlike the other Delete methods, no repaint is requested here.
    delete FMaster->LabelManager()->GetItem(index);
}
void TgPlotComponent::RemoveAllLabels() {
    // Deleting a label takes it out of the manager, so the count drops each time and index 1 is
    // always the next one; with 4 labels the loop runs 3 times and leaves only label 0, and with 0
    // or 1 label it does not run.
    while (LabelCount() > 1)
        delete FMaster->LabelManager()->GetItem(1);
}

int TgPlotComponent::AnnotationCount() {
    return FMaster->AnnotationManager()->Count();
}
TgPlotAnnotation* TgPlotComponent::GetAnnotation(int index) {
    // Annotations live in a manager that is not registered as a layout value, so they are not part
    // of the streamed layout.
    return PlotCompItem<TgPlotAnnotation>(FMaster->AnnotationManager(), index);
}
int TgPlotComponent::GetAnnotationIndexByName(const std::string& name) {
    return FMaster->AnnotationManager()->GetIndexByName(name);
}
TgPlotAnnotation* TgPlotComponent::GetAnnotationByName(const std::string& name) {
    return PlotCompByName<TgPlotAnnotation>(FMaster->AnnotationManager(), name);
}
int TgPlotComponent::AddAnnotation() {
    // The new annotation takes every AnnotationDefault setting, so changing a default affects only
    // annotations added afterwards.
    const int index = FMaster->AddAnnotation();
    if (TgPlotAnnotation* a = GetAnnotation(index)) {
        a->SetBrushStyle(FAnnotationDefaultBrushStlye);
        a->SetBrushColor(FAnnotationDefaultBrushColor);
        a->SetPenStyle(FAnnotationDefaultPenStlye);
        a->SetPenColor(FAnnotationDefaultPenColor);
        a->SetPenWidth(FAnnotationDefaultPenWidth);
        a->SetReference(FAnnotationDefaultReference);
        a->SetReferencePositionX(FAnnotationDefaultReferencePositionX);
        a->SetReferencePositionY(FAnnotationDefaultReferencePositionY);
        a->SetReferenceSizeX(FAnnotationDefaultReferenceSizeX);
        a->SetReferenceSizeY(FAnnotationDefaultReferenceSizeY);
        // Assign copies the default font's settings into the annotation's own font object; the two
        // fonts stay separate afterwards.
        a->Font()->Assign(FAnnotationDefaultFont.get());
    }
    return index;
}
void TgPlotComponent::DeleteAnnotation(int index) {
    delete FMaster->AnnotationManager()->GetItem(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllAnnotations() {
    FMaster->AnnotationManager()->Clear();
    InvalidateNow();
}

int TgPlotComponent::TranslationCount() {
    return FMaster->TranslationManager()->Count();
}
int TgPlotComponent::AddTranslation(const std::string& originalString, const std::string& replacementString) {
    // The master creates the empty entry, and its index is then used to fill in both strings.
    const int index = FMaster->AddTranslation();
    TgPlotTranslationObject* entry = FMaster->TranslationManager()->GetItem(index);
    entry->SetOriginalString(originalString);
    entry->SetReplacementString(replacementString);
    return index;
}
void TgPlotComponent::DeleteTranslation(int index) {
    // Translations are removed by index through the manager, not by freeing the entry, because
    // they are not plot objects and raise no remove event.
    FMaster->TranslationManager()->Delete(index);
    InvalidateNow();
}
void TgPlotComponent::RemoveAllTranslations() {
    FMaster->TranslationManager()->Clear();
    InvalidateNow();
}
std::string TgPlotComponent::GetTranslationOriginalString(int index) {
    // The entry at index is read directly; the index is not checked here.
    return FMaster->TranslationManager()->GetItem(index)->OriginalString();
}
std::string TgPlotComponent::GetTranslationReplacementString(int index) {
    return FMaster->TranslationManager()->GetItem(index)->ReplacementString();
}
void TgPlotComponent::LoadTranslationsFromFile(const std::string& fileName) {
    // Loading and saving are left entirely to the translation manager; no repaint is requested
    // after a load.
    FMaster->TranslationManager()->LoadFromFile(fileName);
}
void TgPlotComponent::SaveTranslationsToFile(const std::string& fileName) {
    FMaster->TranslationManager()->SaveToFile(fileName);
}

// ---------------------------------------------------------------------------------------------------
// Layout control, tracking, data

void TgPlotComponent::DisableLayoutManager() {
    // Disabling lets many objects be added or changed without the layout being redone each time;
    // EnableLayoutManager turns it back on.
    LayoutManager()->SetEnabled(false);
}

void TgPlotComponent::EnableLayoutManager() {
    LayoutManager()->SetEnabled(true);
}

void TgPlotComponent::RefreshLayoutManager() {
    // Switching off and straight back on runs the manager's enabling once more even when it was
    // already enabled.
    LayoutManager()->SetEnabled(false);
    LayoutManager()->SetEnabled(true);
}

void TgPlotComponent::EnableAllTracking() {
    // Tracking is set on every X axis, then on every Y axis; DisableAllTracking mirrors it.
    for (int i = 0; i < XAxisCount(); ++i)
        GetXAxis(i)->SetTrackingEnabled(true);
    for (int i = 0; i < YAxisCount(); ++i)
        GetYAxis(i)->SetTrackingEnabled(true);
}

void TgPlotComponent::DisableAllTracking() {
    for (int i = 0; i < XAxisCount(); ++i)
        GetXAxis(i)->SetTrackingEnabled(false);
    for (int i = 0; i < YAxisCount(); ++i)
        GetYAxis(i)->SetTrackingEnabled(false);
}

void TgPlotComponent::ClearAllData() {
    // Logging is stopped before the data is cleared, so the log does not continue over emptied
    // channels.
    if (FLoggingActive)
        LogDeactivate();
    FMaster->ClearAllData();
}

double TgPlotComponent::GetNow() const {
    const QDateTime now = QDateTime::currentDateTime();
    // Adding the UTC offset gives milliseconds on the local clock; dividing by 86,400,000 gives
    // days and 25569 shifts the origin, so local midnight of 1970-01-01 gives 25569.0 and local
    // noon that day gives 25569.5.
    const double localMs = double(now.toMSecsSinceEpoch()) + double(now.offsetFromUtc()) * 1000.0;
    return localMs / 86400000.0 + 25569.0; // days since 1899-12-30
}

void TgPlotComponent::AddDefaultObjects(const std::string& channelClass) {
    // The channel class must be set before AddChannel below so that the default channel is created
    // with it.
    FMaster->SetChannelClass(channelClass);
    DisableLayoutManager();
    // The layout manager comes back on however the defaults end.
    struct LayoutOn {
        TgPlotComponent* plot;
        // The guard's destructor runs both on normal return and when one of the Add calls throws,
        // so the layout manager is never left disabled.
        ~LayoutOn() { plot->EnableLayoutManager(); }
    } layoutOn{this};
    // The tool bar gets z order 3 and the legend and title z order 2; SeparateToolBarFromTitle
    // later bumps the tool bar when it shares the title's orientation and z order.
    GetToolBar(AddToolBar())->SetZOrder(3);
    GetLegend(AddLegend())->SetZOrder(2);
    AddXAxis();
    AddYAxis();
    AddChannel();
    AddDataView();
    AddDataCursor();
    // The title is added last and made a label named Title with caption Untitled and no bottom
    // margin.
    TgPlotLabel* title = GetLabel(AddLabel());
    title->SetZOrder(2);
    title->SetName("Title");
    title->SetCaption("Untitled");
    title->SetMarginBottom(0);
}

void TgPlotComponent::AddSaveExclusions(TStringList& exclude) const {
    // The layout's own values: the managers and image lists travel in the window layout only.
    for (const char* name :
         {"ImageList0", "ImageList1", "ImageList2", "ToolBarManager", "LegendManager", "TableManager",
          "XAxisManager", "YAxisManager", "ChannelManager", "DataViewManager", "DataCursorManager",
          "LimitManager", "LabelManager", "TranslationManager"})
        exclude.Add(name);
}

// ---------------------------------------------------------------------------------------------------
// Image lists

TImageList* TgPlotComponent::GetImageList(int index) {
    // Only indexes 0, 1 and 2 name a list; anything else yields null rather than reading outside
    // the array.
    return index >= 0 && index < 3 ? FImageLists[static_cast<std::size_t>(index)].get() : nullptr;
}

TImageList* TgPlotComponent::ImageListOrRaise(int index) {
    TImageList* list = GetImageList(index);
    // Callers that need a list use this instead of GetImageList, so a bad index becomes an error
    // instead of a null pointer.
    if (!list)
        throw EKvError("ImageList Index must be 0-2");
    return list;
}

void TgPlotComponent::ImageListClear(int imageListIndex) {
    // The repaint follows because buttons may draw from the cleared list.
    ImageListOrRaise(imageListIndex)->Clear();
    InvalidateChange();
}

void TgPlotComponent::ImageListAdd(int imageListIndex, const TBitmap& bitmap) {
    TImageList* list = ImageListOrRaise(imageListIndex);
    // The bitmap's transparent colour is used as the mask for every branch, and as the fill colour
    // when padding.
    const TColor mask = bitmap.TransparentColor();
    const int w = bitmap.Width(), h = bitmap.Height();
    // The first image fixes the list's image size, so every later image is measured against it.
    if (list->Count() == 0) {
        list->SetSize(w, h);
        list->Add(bitmap, mask);
    } else if (w < list->Width() && h < list->Height()) {
        TBitmap centred(list->Width(), list->Height());
        TCanvas& c = *centred.Canvas();
        c.Brush()->SetStyle(TBrushStyle::bsSolid);
        c.Brush()->SetColor(mask);
        c.FillRect(Rect(0, 0, list->Width(), list->Height()));
        c.Draw(list->Width() / 2 - w / 2, list->Height() / 2 - h / 2, &bitmap);
        list->Add(centred, mask);
    } else if (w != list->Width() && h != list->Height() && !(w > list->Width() && h > list->Height())) {
        throw EKvError(
            "Image Width and Height must be the same as other images, or both smaller, or both larger");
    } else {
        list->Add(bitmap, mask);
    }
    InvalidateChange();
}

void TgPlotComponent::ImageListLoadFromResourceName(int imageListIndex, const std::string& resName) {
    // The index is checked before the resource is read, so a bad index throws without touching
    // resources.
    ImageListOrRaise(imageListIndex);
    const std::vector<std::uint8_t> bytes = ResourceBytes(resName);
    QImage image;
    // QImage works out the picture format from the bytes themselves; data it cannot decode raises
    // the error named after the resource.
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size())))
        throw EKvError("Invalid picture resource " + resName);
    TBitmap bitmap;
    bitmap.FromImage(image);
    // The decoded bitmap goes through ImageListAdd, so the same size rules and repaint apply.
    ImageListAdd(imageListIndex, bitmap);
}

// ---------------------------------------------------------------------------------------------------
// Select mode and settings the objects read

bool TgPlotComponent::GetSelectModeActive() {
    // Select mode belongs to the first tool bar; with no tool bar the plot is never in select
    // mode.
    return ToolBarCount() != 0 && GetToolBar(0)->GetSelectActive();
}

void TgPlotComponent::SyncSelectMode(bool on) {
    // The button is clicked only when the current state differs from on, so the click is relied on
    // to flip it; calling with the current state does nothing.
    if (ToolBarCount() != 0 && GetToolBar(0)->GetSelectActive() != on)
        GetToolBar(0)->DoButtonClickSelect();
}

char TgPlotComponent::GetDataFileSeparatorChar() {
    // Only ipdfcsComma gives a comma; every other separator value gives a tab.
    return FDataFileColumnSeparator == TgPlotDataFileColumnSeparator::ipdfcsComma ? ',' : '\t';
}

bool TgPlotComponent::ToolBarSelectActive() {
    return GetSelectModeActive();
}

bool TgPlotComponent::ToolBarZoomBoxActive() {
    // As with select mode, only the first tool bar decides, and no tool bar means no zoom box.
    return ToolBarCount() != 0 && GetToolBar(0)->ZoomBoxActive();
}

// ---------------------------------------------------------------------------------------------------
// Published properties

int TgPlotComponent::DataViewZHorz() const {
    TgPlotLayoutManager* m = LayoutManager();
    // Falls back to 1 when there is no layout manager or no horizontal data view element in it.
    return m && m->DataViewHorz() ? m->DataViewHorz()->ZOrder() : 1;
}

void TgPlotComponent::SetDataViewZHorz(int value) {
    // The new z order takes effect through Rebuild; with no layout manager or element the value is
    // dropped.
    if (TgPlotLayoutManager* m = LayoutManager(); m && m->DataViewHorz()) {
        m->DataViewHorz()->SetZOrder(value);
        m->Rebuild();
    }
}

int TgPlotComponent::DataViewZVert() const {
    TgPlotLayoutManager* m = LayoutManager();
    // Same fallback of 1 as the horizontal value, for the vertical data view element.
    return m && m->DataViewVert() ? m->DataViewVert()->ZOrder() : 1;
}

void TgPlotComponent::SetDataViewZVert(int value) {
    if (TgPlotLayoutManager* m = LayoutManager(); m && m->DataViewVert()) {
        m->DataViewVert()->SetZOrder(value);
        m->Rebuild();
    }
}

bool TgPlotComponent::XYAxesReverse() const {
    // Stored in the master, not the component, so it is shared by everything the master manages.
    return FMaster->XYAxesReverse();
}

void TgPlotComponent::SetXYAxesReverse(bool value) {
    FMaster->SetXYAxesReverse(value);
}

bool TgPlotComponent::UserCanEditObjects() const {
    return FMaster->UserCanEditObjects();
}

void TgPlotComponent::SetUserCanEditObjects(bool value) {
    FMaster->SetUserCanEditObjects(value);
}

bool TgPlotComponent::TitleVisible() const {
    TgPlotLabelManager* m = FMaster->LabelManager();
    // The title is label 0; with no labels the title reads as hidden and setting its visibility
    // does nothing.
    return m->Count() != 0 && m->GetItem(0)->Visible();
}

void TgPlotComponent::SetTitleVisible(bool value) {
    if (TgPlotLabelManager* m = FMaster->LabelManager(); m->Count() != 0)
        m->GetItem(0)->SetVisible(value);
}

std::string TgPlotComponent::TitleText() const {
    TgPlotLabelManager* m = FMaster->LabelManager();
    // The label is cast to TgPlotLabel, so a label 0 of another class reads as an empty title.
    auto* label = m->Count() != 0 ? dynamic_cast<TgPlotLabel*>(m->GetItem(0)) : nullptr;
    return label ? label->Caption() : std::string();
}

void TgPlotComponent::SetTitleText(const std::string& value) {
    TgPlotLabelManager* m = FMaster->LabelManager();
    if (auto* label = m->Count() != 0 ? dynamic_cast<TgPlotLabel*>(m->GetItem(0)) : nullptr)
        label->SetCaption(value);
}

TFont* TgPlotComponent::TitleFont() const {
    TgPlotLabelManager* m = FMaster->LabelManager();
    auto* label = m->Count() != 0 ? dynamic_cast<TgPlotLabel*>(m->GetItem(0)) : nullptr;
    // Without a title label the component's own font is returned, so callers always get a font.
    return label ? label->Font() : Font();
}

void TgPlotComponent::SetTitleFont(const TFont* value) {
    TgPlotLabelManager* m = FMaster->LabelManager();
    if (auto* label = m->Count() != 0 ? dynamic_cast<TgPlotLabel*>(m->GetItem(0)) : nullptr)
        label->SetFont(value);
}

double TgPlotComponent::TitleMargin() const {
    TgPlotLabelManager* m = FMaster->LabelManager();
    auto* label = m->Count() != 0 ? dynamic_cast<TgPlotLabel*>(m->GetItem(0)) : nullptr;
    // Reads as 0 when there is no title label; the setter then does nothing.
    return label ? label->MarginBottom() : 0;
}

void TgPlotComponent::SetTitleMargin(double value) {
    TgPlotLabelManager* m = FMaster->LabelManager();
    if (auto* label = m->Count() != 0 ? dynamic_cast<TgPlotLabel*>(m->GetItem(0)) : nullptr)
        label->SetMarginBottom(value);
}

void TgPlotComponent::RequireLoggingOff(const char* message) const {
    // Used by setters that affect the log file; the message becomes the exception text.
    if (FLoggingActive)
        throw EKvError(message);
}

void TgPlotComponent::SetLogFileName(const std::string& value) {
    // Setting the current value returns before the logging check, so it never throws even while
    // logging.
    if (value == FLogFileName)
        return;
    RequireLoggingOff("Log File Name can not be changed while logging is active.");
    FLogFileName = value;
}

void TgPlotComponent::SetDataFileColumnSeparator(TgPlotDataFileColumnSeparator value) {
    if (value == FDataFileColumnSeparator)
        return;
    // The separator is fixed while logging, because rows already written use the old one.
    RequireLoggingOff("Data File Column Seperator can not be changed while logging active");
    FDataFileColumnSeparator = value;
}

void TgPlotComponent::SetDataFileFormat(TgPlotDataFileFormat value) {
    if (value == FDataFileFormat)
        return;
    // The format is likewise fixed while logging runs.
    RequireLoggingOff("Data File Format can not be changed while logging active");
    FDataFileFormat = value;
}

void TgPlotComponent::SetBackGroundGradientDirection(TgFillDirection value) {
    if (value == FBackGroundGradientDirection)
        return;
    FBackGroundGradientDirection = value;
    InvalidateChange();
}

// ---------------------------------------------------------------------------------------------------
// Layout streaming

void TgPlotComponent::ReadLayoutValue(const std::function<void()>& read) {
    TgPlotLayoutManager* layout = LayoutManager();
    // During a layout read this read is not paired with an undo here: Loaded later turns the
    // layout manager on and calls EndUpdate once all values are in.
    if (IsLoading()) {
        // Neither laid out nor painted half-read: Loaded switches both back on.
        layout->SetEnabled(false);
        BeginUpdate();
        read();
        return;
    }
    // Outside a layout read the streamed levels are kept too: objects are not merged into levels.
    const bool enabled = layout->Enabled();
    // The layout manager's previous state is saved and put back whether the read succeeds or
    // throws, so a failed read leaves it as it was.
    layout->SetEnabled(false);
    try {
        read();
    } catch (...) {
        layout->SetEnabled(enabled);
        // The original exception travels on unchanged after the layout manager is restored; no
        // repaint is requested in that case.
        throw;
    }
    layout->SetEnabled(enabled);
    // The repaint runs only after a successful read, with the layout manager already back in its
    // earlier state.
    InvalidateChange();
}

std::string TgPlotComponent::ManagerText(TgPlotObjectManagerCustom* manager) const {
    TgWriter writer;
    // RootAncestor is set to this plot, cast from const because the writer holds a non-const
    // pointer; the manager writes itself and the text is returned.
    writer.RootAncestor = const_cast<TgPlotComponent*>(this);
    manager->WriteToStream(writer);
    return writer.Text();
}

void TgPlotComponent::SetManagerText(TgPlotObjectManagerCustom* manager, const std::string& text) {
    // The reader is built from the text inside the lambda, so both building it and the manager's
    // read happen under ReadLayoutValue's protection.
    ReadLayoutValue([&] {
        TgReader reader = TgReader::FromText(text);
        manager->ReadFromStream(reader);
    });
}

std::string TgPlotComponent::TranslationManagerText() const {
    TgWriter writer;
    writer.RootAncestor = const_cast<TgPlotComponent*>(this);
    // Same as ManagerText but for the translation manager, which is reached through the master
    // directly.
    FMaster->TranslationManager()->WriteToStream(writer);
    return writer.Text();
}

void TgPlotComponent::SetTranslationManagerText(const std::string& text) {
    ReadLayoutValue([&] {
        TgReader reader = TgReader::FromText(text);
        // Reads the translation manager from text under the same layout protection as the other
        // managers.
        FMaster->TranslationManager()->ReadFromStream(reader);
    });
}

std::string TgPlotComponent::ImageListText(int index) const {
    const TImageList* list = const_cast<TgPlotComponent*>(this)->GetImageList(index);
    if (!list)
        throw EKvError("ImageList Index must be 0-2");
    try {
        // The list's saved bytes are written as Base64 so they fit in a text value; any
        // std::exception while saving is raised again as EWriteError.
        return Base64Encode(list->SaveToBytes());
    } catch (const std::exception&) {
        throw EWriteError("Failed to write ImageList data to stream");
    }
}

void TgPlotComponent::SetImageListText(int index, const std::string& text) {
    // The index is checked before ReadLayoutValue starts, so a bad index throws without disabling
    // the layout manager.
    TImageList* list = ImageListOrRaise(index);
    ReadLayoutValue([&] {
        // The list is cleared first, so a failed load leaves it empty rather than half old and
        // half new.
        list->Clear();
        try {
            list->LoadFromBytes(Base64Decode(text));
        } catch (const std::exception&) {
            // Any std::exception from decoding or loading becomes EReadError, which then passes
            // out through ReadLayoutValue after it restores the layout manager.
            throw EReadError("Failed to read ImageList data from stream");
        }
    });
}

void TgPlotComponent::SeparateToolBarFromTitle() {
    // Needs both a tool bar and a label; otherwise there is nothing to separate.
    if (ToolBarCount() == 0 || LabelCount() == 0)
        return;
    TgPlotToolBar* toolBar = GetToolBar(0);
    TgPlotLabel* title = GetLabel(0);
    // When tool bar 0 and label 0 lie the same way and share a z order, the tool bar moves up one;
    // both horizontal at z order 2 puts the tool bar at 3.
    if (toolBar && title && toolBar->Horizontal() == title->Horizontal() &&
        toolBar->ZOrder() == title->ZOrder())
        toolBar->SetZOrder(toolBar->ZOrder() + 1);
}

void TgPlotComponent::Loaded() {
    // The base Loaded runs first, then the tool bar check, then layout and painting resume in the
    // order ReadLayoutValue suspended them.
    TgCustomComponent::Loaded();
    // Once every object is in: the objects the constructor made and the layout replaces do not count.
    SeparateToolBarFromTitle();
    LayoutManager()->SetEnabled(true);
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------------
// Notifications from the master manager

TgPlotComponent::TEventKind TgPlotComponent::KindOf(const TObject* object) const {
    // The first matching class wins, and the order tested here, Channel, XAxis, YAxis, DataCursor,
    // DataView, Legend, Limit, Annotation, Table, is the order every event table below is indexed
    // in; the tests against Table rely on Table and None coming last.
    if (dynamic_cast<const TgPlotChannelCustom*>(object))
        return TEventKind::Channel;
    if (dynamic_cast<const TgPlotXAxis*>(object))
        return TEventKind::XAxis;
    if (dynamic_cast<const TgPlotYAxis*>(object))
        return TEventKind::YAxis;
    if (dynamic_cast<const TgPlotDataCursor*>(object))
        return TEventKind::DataCursor;
    if (dynamic_cast<const TgPlotDataView*>(object))
        return TEventKind::DataView;
    if (dynamic_cast<const TgPlotLegend*>(object))
        return TEventKind::Legend;
    if (dynamic_cast<const TgPlotLimit*>(object))
        return TEventKind::Limit;
    if (dynamic_cast<const TgPlotAnnotation*>(object))
        return TEventKind::Annotation;
    if (dynamic_cast<const TgPlotTable*>(object))
        return TEventKind::Table;
    // Tool bars, labels and anything else map to None, so they raise no add, remove, click, mouse
    // or focus events.
    return TEventKind::None;
}

int TgPlotComponent::IndexOf(const TObject* object) const {
    // The index returned is the object's position in the first manager that holds it, not a
    // position across all objects; null managers are skipped.
    for (TgPlotObjectManagerCustom* m :
         {static_cast<TgPlotObjectManagerCustom*>(FMaster->ChannelManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->XAxisManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->YAxisManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->DataCursorManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->DataViewManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->LegendManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->LimitManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->AnnotationManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->TableManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->ToolBarManager()),
          static_cast<TgPlotObjectManagerCustom*>(FMaster->LabelManager())})
        if (m)
            if (const int i = m->GetIndex(object); i >= 0)
                return i;
    // -1 means no manager holds the object; events still fire with that value.
    return -1;
}

void TgPlotComponent::ForgetMouseObjects(const TObject* object) {
    // Each pair is an object and the source it was reached through; both pointers are cleared
    // together so they never refer to different objects.
    const std::pair<TgPlotObject**, TgPlotObject**> held[] = {
        {&FMouseDownObject, &FMouseDownSource},
        {&FLastMouseOverObject, &FLastMouseOverSource},
        {&FLastMouseClickObject, &FLastMouseClickSource},
        {&FLastHintObject, &FLastHintSource}};
    for (const auto& [target, source] : held)
        if (!object || *target == object || *source == object)
            *target = *source = nullptr;
}

void TgPlotComponent::NotificationChangeObject(TObject* sender) {
    if (IsDestroying())
        return;
    // A channel draws only above the kept layer; what else its data moves (scales, ticks, layout) is
    // checked against the layer's key at the paint.
    TObject* changed = sender == FMaster.get() ? FMaster->ChangingObject() : sender;
    FDataChangeOnly = dynamic_cast<TgPlotChannelCustom*>(changed) != nullptr;
    // The flag is up only for the length of this call, so PictureChanged, if reached during it,
    // leaves the base layer as it is for channel-only changes.
    InvalidateChange();
    FDataChangeOnly = false;
}

void TgPlotComponent::PictureChanged() {
    // Any change outside NotificationChangeObject's channel case marks the kept base layer for
    // redrawing.
    if (!FDataChangeOnly)
        FBaseLayerStale = true;
}

void TgPlotComponent::NotificationInsertObject(TObject* object) {
    // The base layer is marked stale before the kind or destruction checks, so it is set even for
    // objects that raise no event.
    FBaseLayerStale = true;
    static constexpr TgPlotObjectEvent TgPlotComponent::*kAdd[] = {
        &TgPlotComponent::OnAddChannel,    &TgPlotComponent::OnAddXAxis,      &TgPlotComponent::OnAddYAxis,
        &TgPlotComponent::OnAddDataCursor, &TgPlotComponent::OnAddDataView,   &TgPlotComponent::OnAddLegend,
        &TgPlotComponent::OnAddLimit,      &TgPlotComponent::OnAddAnnotation, &TgPlotComponent::OnAddTable};
    const TEventKind kind = KindOf(object);
    if (kind == TEventKind::None || IsDestroying())
        return;
    // The member pointer picks the field for this kind; an unassigned handler is skipped, and the
    // handler gets the object's index in its own manager.
    if (const TgPlotObjectEvent& event = this->*kAdd[static_cast<int>(kind)])
        event(this, IndexOf(object));
}

void TgPlotComponent::NotificationRemoveObject(TObject* object) {
    // As with insertion, the base layer is marked stale for every removal, including tool bars and
    // labels.
    FBaseLayerStale = true;
    // Nothing may reach a removed object (or a button of it) through the mouse state once its remove
    // event runs.
    ForgetMouseObjects(object);
    static constexpr TgPlotObjectEvent TgPlotComponent::*kRemove[] = {
        &TgPlotComponent::OnRemoveChannel,  &TgPlotComponent::OnRemoveXAxis,
        &TgPlotComponent::OnRemoveYAxis,    &TgPlotComponent::OnRemoveDataCursor,
        &TgPlotComponent::OnRemoveDataView, &TgPlotComponent::OnRemoveLegend,
        &TgPlotComponent::OnRemoveLimit,    &TgPlotComponent::OnRemoveAnnotation,
        &TgPlotComponent::OnRemoveTable};
    const TEventKind kind = KindOf(object);
    if (kind == TEventKind::None || IsDestroying())
        return;
    // The object is still found by IndexOf here, so the handler sees the index it had before
    // leaving the manager.
    if (const TgPlotObjectEvent& event = this->*kRemove[static_cast<int>(kind)])
        event(this, IndexOf(object));
}

// ---------------------------------------------------------------------------------------------------
// Event raisers

void TgPlotComponent::DoClickObject(TgPlotObject* object, bool dblClick) {
    // These tables have eight entries, no Table slot, which is why tables are excluded below.
    static constexpr TgPlotObjectEvent TgPlotComponent::*kClick[] = {
        &TgPlotComponent::OnClickChannel,  &TgPlotComponent::OnClickXAxis,
        &TgPlotComponent::OnClickYAxis,    &TgPlotComponent::OnClickDataCursor,
        &TgPlotComponent::OnClickDataView, &TgPlotComponent::OnClickLegend,
        &TgPlotComponent::OnClickLimit,    &TgPlotComponent::OnClickAnnotation};
    static constexpr TgPlotObjectEvent TgPlotComponent::*kDblClick[] = {
        &TgPlotComponent::OnDblClickChannel,  &TgPlotComponent::OnDblClickXAxis,
        &TgPlotComponent::OnDblClickYAxis,    &TgPlotComponent::OnDblClickDataCursor,
        &TgPlotComponent::OnDblClickDataView, &TgPlotComponent::OnDblClickLegend,
        &TgPlotComponent::OnDblClickLimit,    &TgPlotComponent::OnDblClickAnnotation};
    const TEventKind kind = KindOf(object);
    // Kinds from Table on, including None, and a plot that is not firing events both skip the
    // handler.
    if (kind < TEventKind::Table && Firing()) {
        const auto k = static_cast<std::size_t>(kind);
        if (const TgPlotObjectEvent& event = this->*(dblClick ? kDblClick[k] : kClick[k]))
            event(this, IndexOf(object));
    }
    // The double-click flag is cleared after every click, fired or not, so the next click starts
    // as a single one.
    FDBLClickActive = false;
}

void TgPlotComponent::DoGetMouseCursor(TgPlotObject* object, TCursor& cursor) {
    // This table has nine entries, Table included, so tables do take part in cursor queries.
    static constexpr TgPlotObjectGetMouseCursorEvent TgPlotComponent::*kCursor[] = {
        &TgPlotComponent::OnGetMouseCursorChannel,  &TgPlotComponent::OnGetMouseCursorXAxis,
        &TgPlotComponent::OnGetMouseCursorYAxis,    &TgPlotComponent::OnGetMouseCursorDataCursor,
        &TgPlotComponent::OnGetMouseCursorDataView, &TgPlotComponent::OnGetMouseCursorLegend,
        &TgPlotComponent::OnGetMouseCursorLimit,    &TgPlotComponent::OnGetMouseCursorAnnotation,
        &TgPlotComponent::OnGetMouseCursorTable};
    const TEventKind kind = KindOf(object);
    if (kind == TEventKind::None || !Firing())
        return;
    // The handler may overwrite cursor; if no handler is set the caller's cursor stays as passed.
    if (const auto& event = this->*kCursor[static_cast<int>(kind)])
        event(this, IndexOf(object), cursor);
}

void TgPlotComponent::DoAfterOpenEditor(TObject* sender) {
    // Unlike most events, the handler receives the given sender, not the plot.
    if (OnAfterOpenEditor && Firing())
        OnAfterOpenEditor(sender);
}

void TgPlotComponent::DoAfterCloseEditor(TObject* sender) {
    if (OnAfterCloseEditor && Firing())
        OnAfterCloseEditor(sender);
}

void TgPlotComponent::DoLimitLine1PositionChange(TgPlotObject* limit, double oldValue, double newValue) {
    if (OnLimitLine1PositionChange && Firing())
        OnLimitLine1PositionChange(this, IndexOf(limit), oldValue, newValue);
}

void TgPlotComponent::DoLimitLine2PositionChange(TgPlotObject* limit, double oldValue, double newValue) {
    if (OnLimitLine2PositionChange && Firing())
        OnLimitLine2PositionChange(this, IndexOf(limit), oldValue, newValue);
}

void TgPlotComponent::DoDataCursorChange(TgPlotObject* cursor) {
    // Also while the plot loads.
    if (OnDataCursorChange && !IsDestroying())
        OnDataCursorChange(this, IndexOf(cursor));
}

void TgPlotComponent::DoDataCursorCustomizeHint(TgPlotObject* cursor, std::string& text) {
    // The handler may rewrite text in place; the object keeps whatever it leaves there.
    if (OnDataCursorCustomizeHint && Firing())
        OnDataCursorCustomizeHint(this, IndexOf(cursor), text);
}

void TgPlotComponent::DoAnnotationCoordinatesChange(TgPlotObject* annotation) {
    if (OnAnnotationCoordinatesChange && Firing())
        OnAnnotationCoordinatesChange(this, IndexOf(annotation));
}

void TgPlotComponent::DoAnnotationMoveUser(TgPlotObject* annotation) {
    if (OnAnnotationMoveUser && Firing())
        OnAnnotationMoveUser(this, IndexOf(annotation));
}

void TgPlotComponent::DoAnnotationResizeUser(TgPlotObject* annotation) {
    if (OnAnnotationResizeUser && Firing())
        OnAnnotationResizeUser(this, IndexOf(annotation));
}

void TgPlotComponent::DoAnnotationCoordinatesChangeFinished(TgPlotObject* annotation) {
    if (OnAnnotationCoordinatesChangeFinished && Firing())
        OnAnnotationCoordinatesChangeFinished(this, IndexOf(annotation));
}

void TgPlotComponent::DoAxisMinSpanChangeFinished(TgPlotAxis* axis, double oldMin, double oldSpan) {
    const auto& event =
        KindOf(axis) == TEventKind::XAxis ? OnXAxisMinSpanChangeFinished : OnYAxisMinSpanChangeFinished;
    if (event && Firing())
        event(this, IndexOf(axis), oldMin, oldSpan, axis->Min(), axis->Span());
}

// --- TgPlotObjectHost

void TgPlotComponent::DoObjectMouseDown(TgPlotObject* object, TMouseButton button, TShiftState shift, int x,
                                        int y) {
    static constexpr TgPlotObjectMouseEvent TgPlotComponent::*kDown[] = {
        &TgPlotComponent::OnMouseDownChannel,  &TgPlotComponent::OnMouseDownXAxis,
        &TgPlotComponent::OnMouseDownYAxis,    &TgPlotComponent::OnMouseDownDataCursor,
        &TgPlotComponent::OnMouseDownDataView, &TgPlotComponent::OnMouseDownLegend,
        &TgPlotComponent::OnMouseDownLimit,    &TgPlotComponent::OnMouseDownAnnotation};
    const TEventKind kind = KindOf(object);
    // Tables and objects of no known kind raise no mouse events.
    if (kind >= TEventKind::Table || !Firing())
        return;
    if (const auto& event = this->*kDown[static_cast<int>(kind)])
        event(this, IndexOf(object), button, shift, x, y);
}

void TgPlotComponent::DoObjectMouseMove(TgPlotObject* object, TShiftState shift, int x, int y) {
    static constexpr TgPlotObjectMouseMoveEvent TgPlotComponent::*kMove[] = {
        &TgPlotComponent::OnMouseMoveChannel,  &TgPlotComponent::OnMouseMoveXAxis,
        &TgPlotComponent::OnMouseMoveYAxis,    &TgPlotComponent::OnMouseMoveDataCursor,
        &TgPlotComponent::OnMouseMoveDataView, &TgPlotComponent::OnMouseMoveLegend,
        &TgPlotComponent::OnMouseMoveLimit,    &TgPlotComponent::OnMouseMoveAnnotation};
    const TEventKind kind = KindOf(object);
    // Move events follow the same kind and firing checks as mouse down.
    if (kind >= TEventKind::Table || !Firing())
        return;
    if (const auto& event = this->*kMove[static_cast<int>(kind)])
        event(this, IndexOf(object), shift, x, y);
}

void TgPlotComponent::DoObjectMouseUp(TgPlotObject* object, TMouseButton button, TShiftState shift, int x,
                                      int y) {
    static constexpr TgPlotObjectMouseEvent TgPlotComponent::*kUp[] = {
        &TgPlotComponent::OnMouseUpChannel,  &TgPlotComponent::OnMouseUpXAxis,
        &TgPlotComponent::OnMouseUpYAxis,    &TgPlotComponent::OnMouseUpDataCursor,
        &TgPlotComponent::OnMouseUpDataView, &TgPlotComponent::OnMouseUpLegend,
        &TgPlotComponent::OnMouseUpLimit,    &TgPlotComponent::OnMouseUpAnnotation};
    const TEventKind kind = KindOf(object);
    // Up events follow the same checks, so a down without an up is possible if firing stops in
    // between.
    if (kind >= TEventKind::Table || !Firing())
        return;
    if (const auto& event = this->*kUp[static_cast<int>(kind)])
        event(this, IndexOf(object), button, shift, x, y);
}

void TgPlotComponent::DoObjectMouseWheel(TgPlotObject* object, int wheelDelta, TShiftState shift,
                                         TPoint mousePos) {
    static constexpr TgPlotObjectMouseWheelEvent TgPlotComponent::*kWheel[] = {
        &TgPlotComponent::OnMouseWheelChannel,  &TgPlotComponent::OnMouseWheelXAxis,
        &TgPlotComponent::OnMouseWheelYAxis,    &TgPlotComponent::OnMouseWheelDataCursor,
        &TgPlotComponent::OnMouseWheelDataView, &TgPlotComponent::OnMouseWheelLegend,
        &TgPlotComponent::OnMouseWheelLimit,    &TgPlotComponent::OnMouseWheelAnnotation};
    const TEventKind kind = KindOf(object);
    if (kind >= TEventKind::Table || !Firing())
        return;
    // Only the time-series channels report the wheel.
    if (kind == TEventKind::Channel && !gObjectIsOfClass(object, "TgPlotChannel"))
        return;
    if (const auto& event = this->*kWheel[static_cast<int>(kind)])
        event(this, IndexOf(object), wheelDelta, shift, mousePos.X, mousePos.Y);
}

void TgPlotComponent::DoObjectPopupMenu(TgPlotObject* object, bool& handled, int screenX, int screenY) {
    static constexpr TgPlotPopupMenuEvent TgPlotComponent::*kPopup[] = {
        &TgPlotComponent::OnPopupMenuChannel,  &TgPlotComponent::OnPopupMenuXAxis,
        &TgPlotComponent::OnPopupMenuYAxis,    &TgPlotComponent::OnPopupMenuDataCursor,
        &TgPlotComponent::OnPopupMenuDataView, &TgPlotComponent::OnPopupMenuLegend,
        &TgPlotComponent::OnPopupMenuLimit,    &TgPlotComponent::OnPopupMenuAnnotation};
    const TEventKind kind = KindOf(object);
    if (kind >= TEventKind::Table || !Firing())
        return;
    // The handler may set handled, which the caller reads afterwards.
    if (const auto& event = this->*kPopup[static_cast<int>(kind)])
        event(this, IndexOf(object), handled, screenX, screenY);
}

void TgPlotComponent::DoObjectGotFocus(TgPlotObject* object) {
    static constexpr TgPlotObjectEvent TgPlotComponent::*kGot[] = {&TgPlotComponent::OnGotFocusChannel,
                                                                   &TgPlotComponent::OnGotFocusXAxis,
                                                                   &TgPlotComponent::OnGotFocusYAxis,
                                                                   &TgPlotComponent::OnGotFocusDataCursor,
                                                                   &TgPlotComponent::OnGotFocusDataView,
                                                                   &TgPlotComponent::OnGotFocusLegend,
                                                                   nullptr,
                                                                   &TgPlotComponent::OnGotFocusAnnotation};
    const TEventKind kind = KindOf(object);
    // The null slot for limits is checked before the member pointer is used, so limits raise no
    // focus event.
    if (kind >= TEventKind::Table || !kGot[static_cast<int>(kind)] || !Firing())
        return;
    if (const auto& event = this->*kGot[static_cast<int>(kind)])
        event(this, IndexOf(object));
}

void TgPlotComponent::DoObjectLostFocus(TgPlotObject* object) {
    static constexpr TgPlotObjectEvent TgPlotComponent::*kLost[] = {&TgPlotComponent::OnLostFocusChannel,
                                                                    &TgPlotComponent::OnLostFocusXAxis,
                                                                    &TgPlotComponent::OnLostFocusYAxis,
                                                                    &TgPlotComponent::OnLostFocusDataCursor,
                                                                    &TgPlotComponent::OnLostFocusDataView,
                                                                    &TgPlotComponent::OnLostFocusLegend,
                                                                    nullptr,
                                                                    &TgPlotComponent::OnLostFocusAnnotation};
    const TEventKind kind = KindOf(object);
    // Lost focus uses the same rule, so limits raise no lost focus event either.
    if (kind >= TEventKind::Table || !kLost[static_cast<int>(kind)] || !Firing())
        return;
    if (const auto& event = this->*kLost[static_cast<int>(kind)])
        event(this, IndexOf(object));
}

std::string TgPlotComponent::FindReplacement(const std::string& text) {
    // With no master, as during teardown, or no translation manager, the text is returned
    // unchanged.
    TgPlotTranslationManager* m = FMaster ? FMaster->TranslationManager() : nullptr;
    return m ? m->FindReplacement(text) : text;
}

// --- IgPlotAxisHost

void TgPlotComponent::DoAxisMinChange(TgPlotAxis* axis, double oldValue, double newValue) {
    // As with the other axis events, anything not an X axis uses the Y handler.
    const auto& event = KindOf(axis) == TEventKind::XAxis ? OnXAxisMinChange : OnYAxisMinChange;
    if (event && Firing())
        event(this, IndexOf(axis), oldValue, newValue);
}

void TgPlotComponent::DoAxisSpanChange(TgPlotAxis* axis, double oldValue, double newValue) {
    // The old and new spans are passed straight through to the handler.
    const auto& event = KindOf(axis) == TEventKind::XAxis ? OnXAxisSpanChange : OnYAxisSpanChange;
    if (event && Firing())
        event(this, IndexOf(axis), oldValue, newValue);
}

void TgPlotComponent::DoAxisMinSpanChange(TgPlotAxis* axis, double oldMin, double oldSpan, double newMin,
                                          double newSpan) {
    const auto& event = KindOf(axis) == TEventKind::XAxis ? OnXAxisMinSpanChange : OnYAxisMinSpanChange;
    // Reports the minimum and span together in one call, old values first, then new.
    if (event && Firing())
        event(this, IndexOf(axis), oldMin, oldSpan, newMin, newSpan);
}

void TgPlotComponent::DoAxisCustomizeLabel(TgPlotAxis* axis, double value, std::string& label) {
    const auto& event = KindOf(axis) == TEventKind::XAxis ? OnXAxisCustomizeLabel : OnYAxisCustomizeLabel;
    if (!event || !Firing())
        return;
    // The text stays with the plot while the handler runs.
    FTempCustomLabel = label;
    event(this, IndexOf(axis), value, FTempCustomLabel);
    label = FTempCustomLabel;
}

void TgPlotComponent::DoAxisCustomizeHint(TgPlotAxis* axis, std::string& text) {
    const auto& event = KindOf(axis) == TEventKind::XAxis ? OnXAxisCustomizeHint : OnYAxisCustomizeHint;
    // The handler may rewrite the hint text in place.
    if (event && Firing())
        event(this, IndexOf(axis), text);
}

TCanvas* TgPlotComponent::HintCanvas() {
    // The canvas belongs to the measuring bitmap, which lives as long as the plot.
    return FMeasureBitmap->Canvas();
}

bool TgPlotComponent::GetChannelsRange(TgPlotAxis* axis, bool running, double& lo, double& hi) {
    const bool x = KindOf(axis) == TEventKind::XAxis;
    bool found = false;
    // The limits start at plus and minus 1e300, so the first matching channel sets both; with no
    // match found is false and lo stays above hi.
    lo = 1e300;
    hi = -1e300;
    for (int i = 0; i < ChannelCount(); ++i) {
        TgPlotChannelCustom* c = GetChannel(i);
        // Channels are matched to the axis by name with SameText on their X or Y axis name, chosen
        // by the axis's kind.
        if (!c || !SameText(x ? c->XAxisName() : c->YAxisName(), axis->Name()))
            continue;
        found = true;
        // Running values span the data seen so far, while the visible ones span only what is
        // shown; for visible minimums 0 and -5 and maximums 10 and 3 the result is lo -5, hi 10.
        if (running) {
            lo = std::min(lo, x ? c->RunningXMin() : c->RunningYMin());
            hi = std::max(hi, x ? c->RunningXMax() : c->RunningYMax());
        } else {
            lo = std::min(lo, x ? c->GetVisibleXMin() : c->GetVisibleYMin());
            hi = std::max(hi, x ? c->GetVisibleXMax() : c->GetVisibleYMax());
        }
    }
    return found;
}

// --- IgPlotChannelHost

TgPlotDataView* TgPlotComponent::GetFirstDataView() {
    // Null when the plot has no data view.
    return DataViewCount() != 0 ? GetDataView(0) : nullptr;
}

int TgPlotComponent::GetChannelIndex(const TgPlotObject* channel) {
    // The same index that channel events report, since both come from the channel manager.
    return FMaster->ChannelManager()->GetIndex(channel);
}

void TgPlotComponent::DoMouseDownDataPoint(int channelIndex, int dataIndex, TMouseButton button,
                                           TShiftState shift, int x, int y) {
    // Data point events get the channel and data indexes from the channel itself, not from
    // IndexOf.
    if (OnMouseDownDataPoint && Firing())
        OnMouseDownDataPoint(this, channelIndex, dataIndex, button, shift, x, y);
}

void TgPlotComponent::DoMouseMoveDataPoint(int channelIndex, int dataIndex, TShiftState shift, int x, int y) {
    if (OnMouseMoveDataPoint && Firing())
        OnMouseMoveDataPoint(this, channelIndex, dataIndex, shift, x, y);
}

void TgPlotComponent::DoMouseUpDataPoint(int channelIndex, int dataIndex, TMouseButton button,
                                         TShiftState shift, int x, int y) {
    if (OnMouseUpDataPoint && Firing())
        OnMouseUpDataPoint(this, channelIndex, dataIndex, button, shift, x, y);
}

void TgPlotComponent::DoClickDataPoint(int channelIndex, int dataIndex, bool dblClick) {
    // The double-click flag stays for the channel's own click that follows.
    const auto& event = dblClick ? OnDblClickDataPoint : OnClickDataPoint;
    if (event && Firing())
        event(this, channelIndex, dataIndex);
}

void TgPlotComponent::DoDataPointMoved(int channelIndex, int dataIndex, double oldX, double oldY, double newX,
                                       double newY) {
    // Old and new coordinates are passed as the channel supplies them.
    if (OnDataPointMoved && Firing())
        OnDataPointMoved(this, channelIndex, dataIndex, oldX, oldY, newX, newY);
}

void TgPlotComponent::DoDataPointCustomizeHint(int channelIndex, int dataIndex, std::string& text) {
    if (OnDataPointCustomizeHint && Firing())
        OnDataPointCustomizeHint(this, channelIndex, dataIndex, text);
}

void TgPlotComponent::DoClickChannel(int channelIndex, bool dblClick) {
    // An index outside the channels skips the click but still clears the double-click flag, as
    // DoClickObject would have.
    if (channelIndex >= 0 && channelIndex < ChannelCount())
        DoClickObject(GetChannel(channelIndex), dblClick);
    else
        FDBLClickActive = false;
}

void TgPlotComponent::DoGetMouseCursorChannel(int channelIndex, TCursor& cursor) {
    // Out-of-range indexes leave the cursor untouched.
    if (channelIndex >= 0 && channelIndex < ChannelCount())
        DoGetMouseCursor(GetChannel(channelIndex), cursor);
}

// --- IgPlotDataViewHost

void TgPlotComponent::DoBeforeZoomBox(TRect& rect, bool& cancel) {
    // The handler may change the rectangle or set cancel, which the caller reads afterwards.
    if (OnBeforeZoomBox && Firing())
        OnBeforeZoomBox(this, rect, cancel);
}

void TgPlotComponent::DoClickDataView(TgPlotDataView* dataView, bool dblClick) {
    DoClickObject(dataView, dblClick);
}

void TgPlotComponent::DoGetMouseCursorDataView(TgPlotDataView* dataView, TCursor& cursor) {
    DoGetMouseCursor(dataView, cursor);
}

// --- IgPlotObjectClick

void TgPlotComponent::DoObjectClick(TgPlotObject* object) {
    // Whether this counts as a double click depends on FDBLClickActive, which DoClickObject then
    // clears.
    DoClickObject(object, FDBLClickActive);
}

// --- IgPlotToolBarHost

int TgPlotComponent::GetToolBarIndex(const TgPlotToolBar* toolBar) {
    return FMaster->ToolBarManager()->GetIndex(toolBar);
}

void TgPlotComponent::DoBeforeToolBarButtonClick(int index, TgPlotToolBarButtonType type, bool& cancel) {
    // Setting cancel in the handler is how the user stops the button's action.
    if (OnBeforeToolBarButtonClick && Firing())
        OnBeforeToolBarButtonClick(this, index, type, cancel);
}

void TgPlotComponent::DoToolBarButtonClick(int index, TgPlotToolBarButtonType type) {
    if (OnToolBarButtonClick && Firing())
        OnToolBarButtonClick(this, index, type);
}

void TgPlotComponent::DoToolBarCustomizeHint(int index, std::string& text) {
    if (OnToolBarCustomizeHint && Firing())
        OnToolBarCustomizeHint(this, index, text);
}

void TgPlotComponent::ClearAllUserSelections() {
    // Selections are cleared by the master across all its managers.
    FMaster->DeSelectAll();
}

void TgPlotComponent::EditProperties() {
    FMaster->EditProperties();
}

// --- IgPlotLegendHost and IgPlotDataCursorHost

void TgPlotComponent::DoClickLegend(TgPlotLegend* legend) {
    // Like DoObjectClick, the legend's click type comes from the pending double-click flag.
    DoClickObject(legend, FDBLClickActive);
}

void TgPlotComponent::DoGetMouseCursorLegend(TgPlotLegend* legend, TCursor& cursor) {
    DoGetMouseCursor(legend, cursor);
}

void TgPlotComponent::DoBeforeDataCursorUpdate(TgPlotDataCursor* cursor) {
    // Raised with the cursor's index before it updates, so the handler sees the old state.
    if (OnBeforeDataCursorUpdate && Firing())
        OnBeforeDataCursorUpdate(this, IndexOf(cursor));
}

} // namespace kv
