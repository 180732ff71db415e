// Every earlier-series dialog against the values written out for it below, not against its
// own table: each class's template id and caption, the labels of the controls that share an id
// across the first families (the same id is the same field there), and the whole label list
// of the family members described field by field. A changed row fails here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "series/seriesdlg.h"

namespace {

// Pins the series dialog tables to values typed out here, so that an edit to a table has to be
// matched by an edit in this test. Three checks share the route of looking a class up by name with
// FindSeriesDialog and comparing its definition. The first compares template id and caption, then
// walks AllSeriesDialogs the other way to catch classes that have no row here. The other two
// flatten a definition into an id-to-label map with LabelsOf and strip the padding with Bare; one
// starts from the dialog's ids, the other from the expected ids.
struct Expected {
  const char* cls;
  int templateId;
  const char* caption;
};

// One row per class: template id and caption.
const Expected kClasses[] = {
    {"CAcv17a", 834, "AC Voltammetry Parameters"},
    {"CAcv17B", 835, "AC Voltammetry Parameters"},
    {"CAcv23", 134, "A.C. Voltammetry Parameters"},
    {"CAcv23B", 543, "A.C. Voltammetry Parameters"},
    {"CAcv26", 180, "A.C. Voltammetry Parameters"},
    {"CAcv35A", 723, "AC Voltammetry Parameters"},
    {"CAcv41A", 622, "A.C. Voltammetry Parameters"},
    {"CAcv47", 840, "AC Voltammetry Parameters"},
    {"CBe17A", 726, "Bulk Electrolysis with coulometry Parameters"},
    {"CBe23", 136, "Bulk Electrolysis with Coulometry Parameters"},
    {"CBe29", 181, "Bulk Electrolysis with Coulometry Parameters"},
    {"CBe32", 307, "Bulk Electrolysis with Coulometry"},
    {"CBe32B", 571, "Bulk Electrolysis Parameters"},
    {"CBe38", 454, "Bulk Electrolysis with Coulometry Parameters"},
    {"CBe38A", 727, "Bulk Electrolysis with Coulometry Parameters"},
    {"CCa17", 365, "Chronoamperometry Parameters"},
    {"CCa17A", 584, "Chronoamperometry Parameters"},
    {"CCa17B", 776, "Chronoamperometry Parameters"},
    {"CCa23", 138, "Chronoamperometry Parameters"},
    {"CCa23A", 333, "Chronoamperometry Parameters"},
    {"CCa23B", 526, "Chronoamperometry Parameters"},
    {"CCa26", 182, "Chronoamperometry Parameters"},
    {"CCa26A", 349, "Chronoamperometry Parameters"},
    {"CCa26B", 527, "Chronoamperometry Parameters"},
    {"CCa29", 183, "Chronoamperometry Parameters"},
    {"CCa2902", 370, "Chronoamperometry Parameters"},
    {"CCa32", 299, "Chronoamperometry Parameters"},
    {"CCa3200B", 556, "Chronoamperometry Parameters"},
    {"CCa3202", 502, "Parameters for Chronoamperometry"},
    {"CCa3202B", 557, "Chronoamperometry Parameters"},
    {"CCa35", 435, "Parameters for Chronoamperometry"},
    {"CCa35A", 683, "Chronoamperometry Parameters"},
    {"CCa38", 453, "Chronoamperometry Parameters"},
    {"CCa38A", 598, "Chronoamperometry Parameters"},
    {"CCa41", 478, "Chronoamperometry Parameters"},
    {"CCa4102", 479, "Cheonoamperometry Parameters"},
    {"CCa4102A", 604, "Chronoamperometry Parameters"},
    {"CCa41A", 605, "Chronoamperometry Parameters"},
    {"CCa47", 841, "Chronoamperometry Parameters"},
    {"CCc23", 139, "Chronocoulometry Parameters"},
    {"CCc23A", 334, "Chronocoulometry Parameters"},
    {"CCc23B", 513, "Parameters for Chronocoulometry"},
    {"CCc26", 185, "Chronocoulometry Parameters"},
    {"CCc26A", 351, "Chronocoulometry Parameters"},
    {"CCc29", 184, "Chronocoulometry Parameters"},
    {"CCc32", 308, "Chronocoulometry Parameters"},
    {"CCc32B", 558, "Chronocoulometry Parameters"},
    {"CCc35", 436, "Parameters for Chronocoulometry"},
    {"CCc35A", 684, "Chronocoulometry Parameters"},
    {"CCc38", 455, "Chronocoulometry Parameters"},
    {"CCc41", 486, "Chronocoulometry Parameters"},
    {"CCc41A", 606, "Chronocoulometry Parameters"},
    {"CCc47", 842, "Chronocoulometry Parameters"},
    {"CCp17", 377, "Chronopotentiometry Parameters"},
    {"CCp17A", 586, "Chronopotentiometry Parameters"},
    {"CCp17B", 777, "Chronopotentiometry Parameters"},
    {"CCp23", 150, "Chronopotentiometry Parameters"},
    {"CCp23a", 447, "Parameters of Chronopotentiometry"},
    {"CCp23B", 530, "Chronopotentiometry Parameters"},
    {"CCp23C", 760, "Chronopotentiometry Parameters"},
    {"CCp32B", 572, "Chronopotentiometry Parameters"},
    {"CCp38", 469, "Chronopotentiometry Parameters"},
    {"CCp38A", 600, "Chronopotentiometry Parameters"},
    {"CCp53", 802, "Galvanostatic Charge-Discharge Parameters"},
    {"CCpcr23", 186, "Chronopotentiometry with Current Ramp Parameters"},
    {"CCpcr32B", 577, "Chronopotentiometry with Current Ramp Parameters"},
    {"CCpcr38", 470, "Chronopotentiometry with Current Ramp Parameters"},
    {"CCpcs", 512, "Multi-Current Steps Parameters"},
    {"CCpcs32B", 573, "Multi-Current Steps Parameters"},
    {"CCv17", 363, "Cyclic Voltammetry Parameters"},
    {"CCv17A", 582, "Cyclic Voltammetry Parameters"},
    {"CCv17B", 773, "Cyclic Voltammetry Parameters"},
    {"CCv23", 144, "Cyclic Voltammetry Parameters"},
    {"CCv23A", 345, "Cyclic Voltammetry Parameters"},
    {"CCv23B", 522, "Cyclic Voltammetry Parameters"},
    {"CCv23C", 635, "Cyclic Voltammetry Parameters"},
    {"CCv26", 187, "Cyclic Voltammetry Parameters"},
    {"CCv26A", 347, "Cyclic Voltammetry Parameters"},
    {"CCv26B", 520, "Cyclic Voltammetry Parameters"},
    {"CCv26C", 636, "Cyclic Voltammetry Parameters"},
    {"CCv2900", 188, "Cyclic Voltammetry Parameter"},
    {"CCv2900C", 743, "Cyclic Voltammetry Parameters"},
    {"CCv2902", 189, "Cyclic Voltammetry Parameters"},
    {"CCv2902C", 744, "Cyclic Voltammetry Parameters"},
    {"CCv2902D", 829, "Cyclic Voltammetry Parameters"},
    {"CCv3200", 309, "Cyclic Voltammetry Parameters"},
    {"CCv3200B", 547, "Parameters for Cyclic Voltammetry"},
    {"CCv3200C", 721, "Cyclic Voltammetry Parameters"},
    {"CCv3202", 310, "Cyclic Voltammetry Parameters"},
    {"CCv3202A", 510, "Cyclic Voltammetry Parameters"},
    {"CCv3202B", 548, "Parameters for Cyclic Voltammetry"},
    {"CCv3202C", 722, "Cyclic Voltammetry Parameters"},
    {"CCv35", 425, "Cyclic Voltammetry Parameters"},
    {"CCv35A", 685, "Cyclic Voltammetry Parameters"},
    {"CCv38", 452, "Cyclic Voltammetry Parameters"},
    {"CCv38A", 596, "Cyclic Voltammetry Parameters"},
    {"CCv41", 481, "Cyclic Voltammetry Parameters"},
    {"CCv4102", 480, "Cyclic Voltammetry Parameters"},
    {"CCv4102A", 603, "Parameters for Cyclic Voltammetry"},
    {"CCv41A", 607, "Cyclic Voltammetry Parameters"},
    {"CCv47", 843, "Cyclic Voltammetry Parameters"},
    {"CCv53", 857, "Cyclic Voltammetry Parameters"},
    {"CDdpa23", 191, "Double Differential Pulse Amperometry"},
    {"CDdpa29", 192, "Double Differential Pulse Amperometry Parameters"},
    {"CDdpa32", 316, "Double Differential Pulse Amperometry Parameters"},
    {"CDdpa32B", 569, "Double Differential Pulse Amperometry"},
    {"CDdpa38", 456, "Double Differential Pulse Amperometry Parameters"},
    {"CDdpa41", 494, "Parameters for Double Differential Pulse Amperometry"},
    {"CDdpa41A", 625, "Double Differential Pulse Amperometry Parameters"},
    {"CDnpv23", 193, "Differential Normal Pulse Voltammetry Parameters"},
    {"CDnpv38", 458, "Differential Normal Pulse Voltammetry Parameters"},
    {"CDnpv41", 497, "Parameters for Differential Normal Pulse Voltammetry"},
    {"CDnpv4102", 498, "Differential Normal Pulse Voltammetry Parameters "},
    {"CDnpv41A", 616, "Differential Normal Pulse Voltammetry"},
    {"CDnpv562A", 617, "Differential Normal Pulse Voltammetry Parameters"},
    {"CDpa23", 194, "Differential Pulse Amperometry Parameters"},
    {"CDpa29", 195, "Differential Pulse Amperometry Parameters"},
    {"CDpa32", 315, "Differential Pulse Amperometry Parameters"},
    {"CDpa32B", 568, "Differential Pulse Amperometry Parameters"},
    {"CDpa35", 442, "Parameters for Differential Pulse Amperometry"},
    {"CDpa35A", 689, "Differential Pulse Amperometry Parameters"},
    {"CDpa38", 457, "Differential Pulse Amperometry Parameters"},
    {"CDpa41", 493, "Parameters for Differential Pulse Amperometry"},
    {"CDpa41A", 624, "Differential Pulse Amperometry Parameters"},
    {"CDpa47", 844, "Differential Pulse Amperometry Parameters"},
    {"CDpv23", 148, "Differential Pulse Voltammetry Parameters"},
    {"CDpv26", 196, "Differential Pulse Voltammetry Parameters"},
    {"CDpv26B", 531, "Differential Pulse Voltammetry Parameters"},
    {"CDpv2900", 197, "Differential Pulse Voltammetry Parameters"},
    {"CDpv2902", 198, "Differential Pulse Voltammetry Parameters"},
    {"CDpv3200", 311, "Differential Pulse Voltammetry"},
    {"CDpv3200B", 562, "Differential Pulse Voltammetry Parameters"},
    {"CDpv3202", 312, "Differential Pulse Voltammetry Parameters"},
    {"CDpv3202B", 563, "Differential Pulse Voltammetry Parameters"},
    {"CDpv35", 437, "Differential Pulse Voltammetry Parameters"},
    {"CDpv35A", 681, "Differential Pulse Voltammetry Parameters"},
    {"CDpv38", 459, "Differential Pulse Voltammetry Parameters"},
    {"CDpv41", 487, "Differential Pulse Voltammetry Parameters"},
    {"CDpv4102", 488, "Differential Pulse Voltammetry Parameters"},
    {"CDpv4102A", 613, "Differential Pulse Voltammetry Parameters"},
    {"CDpv41A", 612, "Differential Pulse Voltammetry Parameters"},
    {"CDpv47", 845, "Differential Pulse Voltammetry Parametes"},
    {"CFtacv35B", 786, "FT AC Voltammetry Parameters"},
    {"CFtacv47", 846, "Fourier Transform AC Voltammetry Paramaters"},
    {"CIpad", 515, "Parameters for Integrated Pulsed Amperometric Detection"},
    {"CHmv23", 155, "Hydrodynamic Modulation Voltammetry Parameters"},
    {"CHmv26", 199, "Hydrodynamic Modulation Voltammetry Parameters"},
    {"CHmv32B", 700, "Hydrodynamic Modulation Voltammetry Parameters"},
    {"CImp20A", 671, "A.C. Impedance Parameters"},
    {"CImp23", 156, "A.C. Impedance Parameters"},
    {"CImp23A", 336, "A.C. Impedance Parameters"},
    {"CImp23B", 525, "A.C. Impedance Parameters"},
    {"CImp23C", 664, "A.C. Impedance Parameters"},
    {"CImpE23", 352, "Impedance - Potential Parameters"},
    {"CImpe23B", 545, "Impedance - Potential Parameters"},
    {"CImpsns23", 157, "Manual Sensitivity Setting"},
    {"CImpSns23C", 665, "Manual Sensitivity Setting"},
    {"CImpt23", 133, "Impedance - Time Parameters"},
    {"CImpt23b", 544, "Impedance - Time Parameters"},
    {"CImpt26", 200, "Impedance - Time Parameters"},
    {"CIt17", 364, "Amperometric i-t Curve Parameters"},
    {"CIt17A", 585, "Amperometric i-t Curve Parameters"},
    {"CIt17B", 775, "Amperometric i-t Curve"},
    {"CIt23", 253, "Amperometric i-t Curve Parameters"},
    {"CIt23A", 335, "Amperometric i-t Curve Parameters"},
    {"CIt23B", 519, "Amperometric i-t Curve Parameters"},
    {"CIt26", 201, "Amperometric i-t Curve Parameters"},
    {"CIt26A", 350, "Amperometric i-t Curve Parameters"},
    {"CIt26B", 528, "Amperometric i-t Curve Parameters"},
    {"CIt2900", 202, "Amperometric i-t Curve Parameters"},
    {"CIt2902", 203, "Amperometric i-t Curve Parameters"},
    {"CIT292C", 795, "Amperometric i-t Curve Parameters"},
    {"CIT29C", 794, "Amperometric i-t Curve Parameters"},
    {"CIt3200", 313, "Amperometric i-t Curve Parameters"},
    {"CIt3200B", 566, "Amperometric i-t Curve Parameters"},
    {"CIt3202", 314, "Amperometric i-t Curve Parameters"},
    {"CIt3202B", 567, "Amperometric i-t Curve Parameters"},
    {"CIt35", 427, "Amperometric i-t Curve Parameters"},
    {"CIt35A", 688, "Amperometric i-t Curve Parameters"},
    {"CIt38", 460, "Amperometric i-t Curve Parameters"},
    {"CIt38A", 599, "Amperometric i-t Curve Parameters"},
    {"CIt41", 484, "Amperometric i-t Curve Parameters"},
    {"CIt4102", 485, "Amperometric i-t Curve Parameters"},
    {"CIt4102A", 621, "Amperometric i-t Curve Parameters"},
    {"CIt41A", 620, "Amperometric i-t Curve Parameters"},
    {"CIt47", 839, "Amperometric i-t Curve Parameters"},
    {"CIt53", 803, "Potentiostatic Charge-Discharge Parameters"},
    {"CLsv17", 362, "Linear Sweep Voltammetry Parameters"},
    {"CLsv17A", 583, "Linear Sweep Voltammetry Parameters"},
    {"CLsv17B", 774, "Linear Sweep Voltammetry Parameters"},
    {"CLsv23", 163, "Linear Sweep Voltammetry Parameters"},
    {"CLsv23A", 346, "Linear Sweep Voltammetry Parameters"},
    {"CLsv23B", 523, "Linear Sweep Voltammetry Parameters"},
    {"CLsv26", 204, "Linear Sweep voltammetry Parametrs"},
    {"CLsv26A", 348, "Linear Sweep Voltammetry Parameters"},
    {"CLsv26B", 524, "Linear Sweep Voltammetry Parameters"},
    {"CLsv26C", 647, "Linear Sweep Voltammetry Parameters"},
    {"CLsv2900", 205, "Linear Sweep Voltammetry Parameters"},
    {"CLsv2900C", 745, "Linear Sweep Voltammetry Parameters"},
    {"CLsv2902", 206, "Linear Sweep Voltammetry Parameters"},
    {"CLsv2902C", 746, "Linear Sweep Voltammetry Parameters"},
    {"CLsv2902D", 830, "Linear Sweep Voltammetry Parameters"},
    {"CLsv3200", 317, "Linear Sweep Voltammetry Parameters"},
    {"CLsv3200B", 554, "Linear Sweep Voltammetry Parameters"},
    {"CLsv3200C", 719, "Linear Sweep Voltammetry Parameters"},
    {"CLsv3202", 318, "Linear Sweep Voltammetry Parameters"},
    {"CLsv3202B", 555, "Linear Sweep Voltammetry Parameters"},
    {"CLsv35", 426, "Linear Sweep Voltammetry Parameters"},
    {"CLsv35A", 686, "Linear Sweep Voltammetry Parameters"},
    {"CLsv38", 461, "Linear Sweep Voltammetry Parameters"},
    {"CLsv38A", 597, "Linear Sweep Voltammetry Parameters"},
    {"CLsv41", 482, "Linear Sweep Voltammetry Parameters"},
    {"CLsv4102", 483, "Linear Sweep Voltammetry Parameters"},
    {"CLsv4102A", 609, "Linear Sweep Voltammetry Parameters"},
    {"CLsv41A", 608, "Linear Sweep Voltammetry Parameters"},
    {"CLsv47", 847, "Linear Sweep Voltammetry Parameters"},
    {"CLsv53", 858, "Linear Sweep Voltammetry Parameters"},
    {"CMps", 361, "Multi-Potential Steps Parameters"},
    {"CMps38", 465, "Multi-Potential Step Parameters"},
    {"CNpv23", 173, "Normal Pulse Voltammetry Parameters"},
    {"CNpv26", 207, "Normal Pulse Voltammetry Parameters"},
    {"CNpv26B", 533, "Normal Pulse Voltammetry Parameters"},
    {"CNpv2900", 208, "Normal Pulse Voltammetry Parameters"},
    {"CNpv2902", 209, "Normal Pulse Voltammetry Parameters"},
    {"CNpv3200", 319, "Normal Pulse Voltammetry Parameters"},
    {"CNpv3200B", 560, "Normal Pulse Voltammetry"},
    {"CNpv3202", 320, "Normal Pulse Voltammetry Parameters"},
    {"CNpv3202B", 561, "Normal Pulse Voltammetry Parameters"},
    {"CNpv35", 438, "Parameters for Normal Pulse Voltammetry"},
    {"CNpv35A", 682, "Normal Pulse Voltammetry Parameters"},
    {"CNpv38", 462, "Normal Pulse Voltammetry Parameters"},
    {"CNpv41", 489, "Normal Pulse Voltammetry Parameters"},
    {"CNpv4102", 490, "Normal Pulse Voltammetry Parameters"},
    {"CNpv4102A", 615, "Normal Pulse Voltammetry Parameter"},
    {"CNpv41A", 614, "Normal Pulse Voltammetry Parameters"},
    {"CNpv47", 848, "Normal Pulse Voltammetry Parameters"},
    {"COcpt17A", 759, "Parameters for Open Circuit Potential vs Time"},
    {"COcpt17b", 833, "Open Circuit Potential - Time Parameters"},
    {"COcpt23", 341, "Open Circuit Potential - Time Parameters"},
    {"COcpt23a", 446, "Parameters for Open Circuit Potential - Time"},
    {"COcpt38", 463, "Open Circuit Potential - Time Parameters"},
    {"COcpt41", 496, "Parameters for Open Circuit Potential - Time"},
    {"COcpt47", 849, "Open Circuit Potential - Time Parameters"},
    {"COcpt53", 856, "Open Circuit Potential Parameters"},
    {"CPac32", 303, "Probe Approach Curve Parameters"},
    {"CPac32B", 550, "Probe Approach Curve Parameters"},
    {"CPsa23", 225, "Potentiometric Stripping Analysis Parameters"},
    {"CPsa26", 210, "Potentiometric Stripping Analysis Parameters"},
    {"CPsa29", 211, "Potentiometric Stripping Analysis"},
    {"CPsa32", 321, "Potentiometric Stripping Analysis Parameters"},
    {"CPsa32A", 419, "Potentiometric Stripping Analysis"},
    {"CPsa32B", 559, "Potentiometric Stripping Analysis Parameters"},
    {"CPsa38", 472, "Potentiometric Stripping Analysis Parameters"},
    {"CPxc32", 327, "Probe Scan Curve Parameters"},
    {"CPxc32B", 551, "Probe Scan Curve Parameters"},
    {"CQcm", 376, "Quartz Crystal Microbalance Parameters"},
    {"CSc32", 542, "Surface Patterned Conditioning Parameters"},
    {"CScv23", 234, "Staircase Voltammetry Parameters"},
    {"CScv23A", 342, "Staircase Voltammetry Parameters"},
    {"CScv26", 212, "Staircase Voltammetry Parameters"},
    {"CScv26B", 532, "Staircase Voltammetry Parameters"},
    {"CScv38", 464, "Staircase Voltammetry Parameters"},
    {"CScv4102A", 611, "Staircase Voltammetry Parameters"},
    {"CScv41A", 610, "Staircase Voltammetry Parameters"},
    {"CSecm32", 298, "Scanning Electrochemical Microscope Parameters"},
    {"CSecm32B", 552, "Scanning Electrochemical Microscope Parameters"},
    {"CShacv23", 237, "2nd Harmonic A.C. Voltammetry Parameters"},
    {"CShacv23B", 529, "2nd Harmonic A.C. Voltammetry Parameters"},
    {"CShacv26", 213, "2nd Harmonic A.C. Voltammetry Parameters"},
    {"CShacv41A", 623, "2nd Harmonic A.C. Voltammetry Parameters"},
    {"CSonic23B", 666, "Parameters for CP with  Sonication"},
    {"CSpc32B", 553, "Surface Patterned Conditioning Parameters"},
    {"CSsf26A", 508, "Sweep-Step Function Parameters"},
    {"CSsf35", 444, "Parameters for Sweep-Step Functions"},
    {"CSsf35A", 691, "Sweep-Step Functions Parameters"},
    {"CSsf47", 850, "Sweep-Step Functions Parameters"},
    {"CSstep", 439, "Special Step Functions Paramteres"},
    {"CStep23B", 536, "Multi-Potential Steps Parameters"},
    {"CStep26A", 509, "Multi-Potential Steps Parameters"},
    {"CStep32B", 576, "Multi-Potental Steps Parameters"},
    {"CStep35", 445, "Parameters for Multi-Potential Steps"},
    {"CStep35A", 692, "Multi-Potential Steps Parameters"},
    {"CStep41A", 627, "Multi-Potential Steps Parameters"},
    {"CStep47", 851, "Multi-Potential Steps Parameters"},
    {"CSwg", 587, "Parameters for Sqaure Wave Generator"},
    {"CSwv23", 250, "Square Wave Voltammetry Parameters"},
    {"CSwv26", 214, "Square Wave Voltammetry Parameters"},
    {"CSwv26B", 535, "Square Wave Voltammetry Parameters"},
    {"CSwv2900", 215, "Square Wave Voltammetry Parameters"},
    {"CSwv2902", 216, "Square Wave Voltammetry Parameters"},
    {"CSwv3200", 322, "Square Wave Voltammetry Parameters"},
    {"CSwv3200B", 564, "Square Wave Voltammetry Parameters"},
    {"CSwv3202", 323, "Square Wave Voltammetry Parameters"},
    {"CSwv3202B", 565, "Square Wave Voltammetry Parameters"},
    {"CSwv35", 441, "Parameters for Square Wave Voltammetry"},
    {"CSwv35A", 687, "Square Wave Voltammetry Parameters"},
    {"CSwv38", 466, "Square Wave Voltammetry Parameters"},
    {"CSwv41", 491, "Square Wave Voltammetry Parameters"},
    {"CSwv4102", 492, "Square Wave Voltammetry Parameters"},
    {"CSwv4102A", 619, "Square Wave Voltammetry Parameters"},
    {"CSwv41A", 618, "Square Wave Voltammetry Parameters"},
    {"CSwv47", 852, "Square Wave Voltammetry Parameters"},
    {"CTafel23", 252, "Tafel Plot Parameters"},
    {"CTafel23A", 386, "Tafel Plot Parameters"},
    {"CTafel38", 467, "Tafel Plot Parameters"},
    {"CTpa23", 217, "Triple Pulse Amperometry Parameters"},
    {"CTpa29", 218, "Triple Pulse Amperometry Parameters"},
    {"CTpa32", 324, "Triple Pulse Amperometry Parameters"},
    {"CTpa32B", 570, "Triple Pulse Amperometry Parameters"},
    {"CTpa35", 443, "Parameters for Triple Pulse Amperometry"},
    {"CTpa35A", 690, "Triple Pulse Amperometry Parameters"},
    {"CTpa38", 468, "Triple Pulse Amperometry Parameters"},
    {"CTpa41", 495, "Parameters for Triple Pulse Amperometry"},
    {"CTpa41A", 626, "Triple Pulse Amperometry Parameters"},
    {"CTpa47", 853, "Triple Pulse Amperometry Parameters"},
};

// The labels of the ids shared by the templates of the first three families (A.C. voltammetry,
// bulk electrolysis, chronoamperometry).
const std::map<int, std::string> kSharedLabels = {
    {134, "&Init E (V)"},         {135, "&Final E (V)"},       {149, "&High E (V)"},
    {150, "&Low E (V)"},          {153, "Incr &E (V)"},        {154, "&Amplitude (V)"},
    {157, "&Frequency (Hz)"},     {156, "&Sample Period (sec)"}, {138, "Sample Inter&val (sec)"},
    {152, "Pulse &Width (sec)"},  {139, "&Quiet Time (sec)"},  {128, "&Number of Steps"},
    {477, "End Current &Ratio (%)"}, {503, "&Preelectrolysis E (V)"}, {504, "Preelectrolysis &Time (s)"},
    {321, "&Sensitivity (A/V)"},  {436, "Initial Step &Polarity"}, {1338, "Bias DC Current"},
    {1012, "E1 On"},              {1449, "Independent Cell"},
};
// Bulk electrolysis names two of them after its own quantities.
const std::map<int, std::string> kBulkLabels = {{134, "&Electrolysis E (V)"}, {138, "&Data Storage Interval (s)"}};

// The shared label check runs over these names only, because an id keeps its meaning within these
// families but not everywhere: 128 is "&Number of Steps" here and "No. of Cycles" in CIpad. A new
// member of one of these families gets no label check until its name is added. Each name must also
// be known to FindSeriesDialog, and the "CBe" prefix matters, since the check uses it to pick the
// bulk electrolysis labels.
const std::vector<std::string> kFirstFamilies = {
    "CAcv17a", "CAcv17B", "CAcv23", "CAcv23B", "CAcv26", "CAcv35A", "CAcv41A", "CAcv47",
    "CBe17A", "CBe23", "CBe29", "CBe32", "CBe32B", "CBe38", "CBe38A", "CCa17",
    "CCa17A", "CCa17B", "CCa23", "CCa23A", "CCa23B", "CCa26", "CCa26A", "CCa26B",
    "CCa29", "CCa2902", "CCa32", "CCa3200B", "CCa3202", "CCa3202B", "CCa35", "CCa35A",
    "CCa38", "CCa38A", "CCa41", "CCa4102", "CCa4102A", "CCa41A", "CCa47"
};

// The members described field by field: every listed control with its label.
const std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>> kDescribed = {
    {"CAcv35A", {{321, "&Sensitivity (A/V)"}, {154, "&Amplitude (V)"}, {135, "&Final E (V)"}, {134, "&Init E (V)"}, {157, "&Frequency (Hz)"}, {153, "Incr &E (V)"}, {139, "&Quiet Time (sec)"}, {1012, "E1 On"}, {201, "Simultaneous"}, {202, "Sequential"}, {1449, "Independent Cell"}, {156, "&Sample Period (sec)"}}},
    {"CCa35A", {{436, "Initial Step &Polarity"}, {321, "&Sensitivity (A/V)"}, {128, "&Number of Steps"}, {149, "&High E (V)"}, {134, "&Init E (V)"}, {150, "&Low E (V)"}, {139, "&Quiet Time (sec)"}, {138, "Sample Inter&val (sec)"}, {152, "Pulse &Width (sec)"}, {201, "Simultaneous"}, {202, "Sequential"}, {1012, "E1 On"}, {1449, "Independent Cell"}}},
    {"CSc32", {{521, "E On"}, {1059, "Return to Origin after Run"}, {321, "Sensitivity (A/V)"}, {510, "Sensitivity (A/V)"}, {1013, "Incr. Dist. (um)"}, {1007, "Substrate E1 (V)"}, {1009, "Substrate E2 (V)"}, {1010, "X Distance (um)"}, {1011, "Y Distance (um)"}, {1006, "Probe E1 (V)"}, {539, "Probe E2 (V)"}, {524, "Hold Time 1 (s)"}, {525, "Hold Time 2 (s)"}}},
    {"CIpad", {{128, "No. of Cycles"}, {1076, "Start E (V)"}, {1077, "Peak E (V)"}, {1080, "Return E (V)"}, {1084, "Hold E (V)"}, {1088, "Oxd E (V)"}, {1092, "Red E (V)"}, {1072, "Hold Time (s)"}, {1075, "Scan Time (s)"}, {1081, "Scan Time (s)"}, {1085, "Hold Time (s)"}, {1089, "Oxd Time (s)"}, {1093, "Red Time (s)"}, {321, "Sensitivity (A/V)"}, {139, "&Quiet Time (sec)"}, {377, "Scales &during Run"}}},
};

// A label without the dotted leader that pads it up to its box.
std::string Bare(std::string s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
  // The string is taken by value, so trimming leaves the table's own label untouched. Only the
  // tail is cut: "&Init E (V) ...." becomes "&Init E (V)", while the dots inside "Incr. Dist.
  // (um)" stay. The ampersand is kept too, so a moved keyboard mnemonic counts as a changed label.
  // A label made only of dots and spaces ends up empty, and the empty() test keeps back() from
  // being called on it.
  return s;
}

// The label or caption that a table gives a control: a radio button's own caption, another
// field's label.
std::map<int, std::string> LabelsOf(const TechDialogDef& def) {
  // Keyed by control id, so the callers can look a label up without caring which field or radio
  // group it came from. Insertion uses emplace, which leaves an existing entry alone: when two
  // entries claim the same id, the one met first in field order stays.
  std::map<int, std::string> m;
  for (const auto& f : def.fields) {
    // One radio field stands for several controls, so it is spread out into one entry per button.
    // Without this the second and later buttons would have no label of their own in the map, and
    // the expected rows for ids such as 202 could not be found.
    if (f.kind == TechFieldKind::Radio) {
      // Buttons take their ids from radioIds when it is filled, and otherwise count up from the
      // field's own id. With id 201, no radioIds and the captions "Simultaneous" and "Sequential",
      // k = 0 gives 201 and k = 1 gives 202. When radioIds is filled it is indexed in step with
      // the captions, so it must hold at least as many entries as radioCaptions.
      for (size_t k = 0; k < f.radioCaptions.size(); ++k)
        m.emplace(f.radioIds.empty() ? f.id + static_cast<int>(k) : f.radioIds[k], f.radioCaptions[k]);
    }
    // This runs for radio fields as well, and has to come after the button loop. If a button
    // already took f.id, emplace does nothing and the button's caption stays; placed first, the
    // group's label would hold that id and hide the caption. If no entry has the id yet, the
    // field's label goes in.
    m.emplace(f.id, f.label);
  }
  // The labels leave here as the table has them, dotted leader included. Callers pass them through
  // Bare before comparing.
  return m;
}

// Works in both directions: the rows are looked up in the dialog table, then the table's classes
// are looked up among the rows. Adding, removing or renaming a series dialog therefore means
// changing kClasses as well.
TEST(SeriesDialogsPinned, EveryClassHasItsTemplateAndCaption) {
  // Collects the class names seen in the first loop for the reverse check below. It compares names
  // by exact spelling, case included, so "CAcv17a" and "CAcv17A" would be two different classes
  // here.
  std::set<std::string> listed;
  for (const Expected& e : kClasses) {
    // Adds the class name to each failure reported inside this pass of the loop. Without it a
    // wrong template id would print two numbers and no hint of which row they belong to.
    SCOPED_TRACE(e.cls);
    listed.insert(e.cls);
    const TechDialogDef* def = FindSeriesDialog(e.cls);
    // A fatal check, because def is dereferenced right after it. It leaves the whole test
    // function, so the first class that cannot be found also ends the check of the rows after it
    // and the reverse check.
    ASSERT_NE(def, nullptr);
    // These two comparisons are non-fatal, so a row with both a wrong id and a wrong caption
    // reports both, and the loop goes on to the next class.
    EXPECT_EQ(def->templateId, e.templateId);
    // Captions are compared as written and do not go through Bare, unlike the field labels.
    // Trailing characters count: the row for CDnpv4102 ends in a space, and trimming it here would
    // break the match.
    EXPECT_EQ(def->caption, e.caption);
  }
  // And no class beyond them.
  for (const TechDialogDef* def : AllSeriesDialogs()) {
    // A set's count is 0 or 1, so this is a plain membership test: 0 means that the table holds a
    // class with no row in kClasses. The class name is streamed into the message because no
    // SCOPED_TRACE is active in this loop.
    EXPECT_EQ(listed.count(def->className), 1u) << def->className;
  }
}

// Starts from the ids a dialog really has and checks those for which a label is written down. An
// id found in neither map is passed over, and a shared id that a dialog lacks is no failure, since
// not every member carries every field. Presence of particular fields is checked for the described
// members in the next test.
TEST(SeriesDialogsPinned, SharedIdsCarryTheirLabels) {
  for (const std::string& cls : kFirstFamilies) {
    SCOPED_TRACE(cls);
    const TechDialogDef* def = FindSeriesDialog(cls);
    // Fatal for the sake of the dereference in LabelsOf below; the remaining classes are not
    // checked once one lookup fails.
    ASSERT_NE(def, nullptr);
    // rfind with start position 0 can only match at the very beginning, which makes it a prefix
    // test that does not search the rest of the name. "CBe17A" gives 0 and counts as bulk
    // electrolysis; "CCa17" gives npos and does not.
    const bool bulk = cls.rfind("CBe", 0) == 0;
    // The map returned by LabelsOf is a temporary, but the range-based for keeps it alive until
    // the loop ends, so the id and label references stay valid throughout the body.
    for (const auto& [id, label] : LabelsOf(*def)) {
      // For the other families the iterator is set straight to end(), so a single comparison below
      // covers both "not bulk electrolysis" and "no special label for this id". Id 134 shows the
      // difference: CBe23 must have "&Electrolysis E (V)", while CAcv23 falls through to the
      // shared "&Init E (V)".
      auto own = bulk ? kBulkLabels.find(id) : kBulkLabels.end();
      if (own != kBulkLabels.end()) {
        EXPECT_EQ(Bare(label), own->second) << id;
        // Ids 134 and 138 stand in both maps with different texts. Going on to the shared lookup
        // would demand the second text of a label that has just matched the first, so the bulk
        // label has to take precedence and end this pass.
        continue;
      }
      auto shared = kSharedLabels.find(id);
      // Only the dialog's label is stripped, because the expected texts are already written
      // without a leader. An entry added to either map with trailing dots or spaces could never
      // match. The id goes into the message, since the trace names only the class.
      if (shared != kSharedLabels.end()) EXPECT_EQ(Bare(label), shared->second) << id;
    }
  }
}

// Runs the opposite way from the shared label check: it starts from the expected list, so a
// control that is missing from the dialog fails here. A control that the dialog has beyond the
// list is not reported. CSc32 and CIpad lie outside the first families, so their labels are
// compared only in this test.
TEST(SeriesDialogsPinned, DescribedMembersLabelEveryField) {
  for (const auto& [cls, fields] : kDescribed) {
    SCOPED_TRACE(cls);
    const TechDialogDef* def = FindSeriesDialog(cls);
    ASSERT_NE(def, nullptr);
    // Kept in a named map rather than calling LabelsOf again for each field: the iterator from
    // find() may only be compared with end() of the same map object, and it must still be valid
    // when its label is read.
    const std::map<int, std::string> labels = LabelsOf(*def);
    for (const auto& [id, label] : fields) {
      auto it = labels.find(id);
      // Fatal, since it->second may not be read when the id was not found. The message carries the
      // id, and the trace adds the class. The fields and described members after it are then left
      // unchecked.
      ASSERT_NE(it, labels.end()) << id;
      // Both sides are stripped, so a described label may be typed with or without its dotted
      // leader. The rest must match exactly, including ampersands: 321 is "&Sensitivity (A/V)" in
      // CAcv35A but "Sensitivity (A/V)" in CSc32, which is why each member has its own full list.
      // For the radio ids 201 and 202 the text compared is the button's caption that LabelsOf
      // entered.
      EXPECT_EQ(Bare(it->second), Bare(label)) << id;
    }
  }
}

}  // namespace
