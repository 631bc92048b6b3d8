/*
 * Copies the settings record field by field into the design model's structure and registers a
 * callback that makes a fresh copy of gLogSettings at each call.
 */
#include "designer/DesignSettingsLink.h"

#include "foundation/Settings.h"

TDesignSettings DesignSettingsFrom(const TLogEdRecord& s)
{
    // Values pass over unconverted; a member not assigned below keeps what the default
    // construction gives it.
    TDesignSettings d;
    d.pageHeight = s.PageHeight;
    d.pageWidth = s.PageWidth;
    d.orientation = s.PageOrientation;
    d.gridSize = s.CordraftGridSize;
    d.gridOn = s.CordraftGridOn;
    d.snapOn = s.CordraftSnapOn;
    d.pageUnitsInchs = s.CordraftPageUnitsInchs;
    d.preview = s.CordraftPreview;
    d.allowUndo = s.CordraftAllowUndo;
    d.unitInchs = s.CompileUnitInchs;
    d.headerMargin = s.CompileHeaderMargin;
    d.continuous = s.Continuous;
    d.report = s.Report;
    d.headerPage1 = s.HeaderPage1;
    d.headerPage2 = s.HeaderPage2;
    d.headerPageLast = s.HeaderPageLast;
    d.footerPage1 = s.FooterPage1;
    d.footerPage2 = s.FooterPage2;
    d.footerPageLast = s.FooterPageLast;
    d.lasImportDecimals = s.LasDecimals;
    return d;
}

void InstallDesignSettingsSource()
{
    SetDesignSettingsSource([] { return DesignSettingsFrom(gLogSettings); });
}
