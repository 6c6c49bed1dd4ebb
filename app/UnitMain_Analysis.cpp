// The analysis commands of the main window: Clustering, Filtration,
// Digitization and the cluster toggles.

#include "UnitMain.h"

#include "UApplication.h"
#include "UChartRoad.h"
#include "UCluster.h"

#include <QToolButton>

void TFormMain::acClusteringExecute()
{
    FApplication.WithHourglass([this] {
        // The four flags go by position: black, red, white, blue. That is not the order of the
        // toggle handlers below, and a swapped pair would still compile.
        ClusterChart(*Clusters, *SourceBitmap, Img,
            {tbCBlack->isChecked(), tbCRed->isChecked(), tbCWhite->isChecked(), tbCBlue->isChecked()});
    });
}

void TFormMain::acFiltrationExecute()
{
    FApplication.WithHourglass([this] { Clusters->Filter(Img); });
}

void TFormMain::acDigitizationExecute()
{
    FApplication.WithHourglass([this] { Clusters->Digitize(Img, DigitMemo); });
}

// Changes the visibility of one colour's cluster, then renders the clusters into Img again. The
// handlers below pass the button's checked state as down, so true shows the cluster and false
// hides it.
void TFormMain::ToggleCluster(TColor colour, bool down)
{
    if (down)
        Clusters->ShowCluster(colour);
    else
        Clusters->HideCluster(colour);
    Clusters->Render(&Img);
}

void TFormMain::acCWhiteExecute() { ToggleCluster(clWhite, tbCWhite->isChecked()); }
void TFormMain::acCBlackExecute() { ToggleCluster(clBlack, tbCBlack->isChecked()); }
void TFormMain::acCRedExecute() { ToggleCluster(clRed, tbCRed->isChecked()); }
void TFormMain::acCBlueExecute() { ToggleCluster(clBlue, tbCBlue->isChecked()); }
