// Document state that the Setup and Control commands edit and the run entry
// hands to the runner: macro run options, accessory code, iR compensation,
// Run Status, cell, stripping and preconditioning options, filters, and what
// the last run leaves for the next one and for the present data's segments.
#pragma once
#include <cstdint>
#include <string>

struct MacroRunOptions {
  std::int32_t eio = 0;       // Init E = open-circuit potential (also Run Status)
  std::int32_t eioei = 0;     // Init E = OCP + eioeiValue
  float eioeiValue = 0;
  std::int32_t eioef = 0;     // Init E = OCP, Final E = OCP + eioefValue
  float eioefValue = 0;
  std::int32_t eho = 0, elo = 0, efo = 0;  // High, Low, Final E = OCP
  std::int32_t eief = 0;      // the runner reads the OCP itself (m_ocpAsInitE)
  // Increments added before every run (V): Init E (and Probe E), Final E, High E, Low E,
  // then E2 (with step entry 1), step entries 2-5 (e3-e6) and two spare words (e7, e8).
  float eiIncr = 0, efIncr = 0, ehIncr = 0, elIncr = 0;
  float eIncr[7] = {};  // e2incr ... e8incr
  float e7Word = 0, e8Word = 0;
};

struct IrCompState {
  std::int32_t testValid = 0, forNextRun = 0, enableAlways = 0, automatic = 0;
  // testGainIndex: the range code the test was made on; compWord: the compensation scale word
  // (command 46); stabilizerOn: the level search left the stabilizer on.
  std::int32_t testGainIndex = 0, compWord = 0, spareWord = 0, stabilizerOn = 0;
  // manualR: manual compensation; testedR: the compensated part of totalR (the measured Ru).
  // A run's data keep the resistance it compensated and the rest of it (compensatedR and
  // uncompensatedR of their parameters).
  float manualR = 0, testedR = 0, totalR = 0, uncompensatedR = 0;
  // The iR Compensation dialog's entries and its other results.
  float testPotential = 0, stepAmplitude = 0.05f, compLevel = 100, overshoot = 2;
  float rcConstant = 0, levelReached = 0;
};

// The Cell Control dialog's own entries (the between-run flags are settings of the file).
struct CellState {
  std::int32_t autoCapacitor = 0, cellOnTime = 10, dropsToCollect = 10, purgeTime = 240, stirTime = 10;
  float dropInterval = 1.0f, cellOnE = 0;
};

// The Step Functions dialog's entries.
struct StepFunctionState {
  float startE = 0, duration = 1, step1 = 0.5f, stepTime1 = 0.1f, step2 = -0.5f, stepTime2 = 0.1f, segments = 10;
  std::int32_t galvanostatic = 0;
};

struct RunDocState {
  MacroRunOptions macro;
  IrCompState ir;
  std::int32_t accessory = 0;       // 0 none, 1/2 current modules, 3 booster, 4 adapter, 10, 22
  std::int32_t secondChannel = 0;   // the second-channel flag (never set by a command)
  // The run's (simulation's) entry has begun the work now asked for: from then on Stop is the
  // running loop's to act on; before, Stop withdraws the request.
  std::int32_t runStarted = 0, simStarted = 0;
  std::int32_t userStop = 0, batchRun = 0, clearCaption = 0;
  std::int32_t macroRunRequested = 0, macroState = 0;
  // Run Status.
  std::int32_t abortMode = 0, quietAbortOn = 0, quietWord = 0, smdeDrops = 0, electrode2On = 0;
  float abortLevels[5] = {}, quietAbortLevel = 0, manualBias = 0, e2Potential = 0;
  // Cell control.
  std::int32_t internalDummy = 0, stabilizerOn = 0;
  CellState cell;
  StepFunctionState step;
  // Stripping control.
  std::int32_t depositionAtOwnE = 0, quietAtOwnE = 0, depositionPurge = 0, depositionStir = 0;
  float quietE = 0;
  // Preconditioning.
  std::int32_t precondOn = 0, precondE2 = 0, precondPurge = 0, precondStir = 0;
  float precondE[3] = {}, precondTime[3] = {};
  // Filters: potential, i/E converter, signal, second i/E, second signal (0 automatic).
  std::int32_t filters[5] = {};
  std::int32_t adcRange = 1, xAxisInvert = 0, yAxisInvert = 0;
  float e2 = 0, secmZ = 0;
  // Impedance follow-up between impedance runs at one amplitude (the instrument holds the sine
  // tables of the last one). Open, Retrieve and a technique change end it.
  std::int32_t impFollowUp = 0;
  float impAmplitude = 0;
  // The present data's scan was reversed on request (Control > Reverse Scan): its segments do
  // not follow from the parameters.
  std::int32_t scanReversed = 0;
  std::string extraCaption;
};

// The instrument identification text of the last link check (the runner sets it).
extern std::string g_instrumentId;  // defined with the runner state
extern std::int32_t g_firmwareVersion;
