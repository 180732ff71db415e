// The Data lists of the Graph Options dialogs: entry texts per technique and
// recorded signals. An entry's index is its position, except for
// chronopotentiometry (15) and charge-discharge (43) with a voltage or second
// channel, where positions 5 and 6 stand for plot kinds 9 and 10.
#pragma once
#include <string>
#include <vector>

struct PlotListSignals {
  int technique = 0;
  int secondChannel = 0, voltageChannel = 0, auxCurrent = 0, qcm = 0, qcmResistance = 0;
  int scanMode = 0, noiseMode = 0, pointCount2 = 0;
};

// The sweep lists of CV, LSV and SCV (index kept in the channel choice).
std::vector<std::string> SweepPlotList(bool linearSweep, const PlotListSignals& s);
std::vector<std::string> TafelPlotList();
std::vector<std::string> AcPlotList(int technique, bool qcm);
// The general list of the techniques 4-43 (empty where a technique has none).
std::vector<std::string> GeneralPlotList(const PlotListSignals& s);
// The second list of step functions with a voltage channel.
std::vector<std::string> SecondPlotList(const PlotListSignals& s);
std::vector<std::string> SecmPlotList();
std::vector<std::string> SecmDataList(int scanMode, bool secondChannel);

// True when positions 5 and 6 of the general list stand for plot kinds 9 and 10.
bool PlotKindShifted(const PlotListSignals& s);
int PlotKindToPosition(const PlotListSignals& s, int kind);
int PositionToPlotKind(const PlotListSignals& s, int position);
