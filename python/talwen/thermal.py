"""The settings of a thermal calculation: the oil, the heat balance and the
limits of the design checks (the options of `talwen thermal`)."""

from dataclasses import asdict, dataclass, fields


@dataclass
class Thermal:
    """What `compute(ds, thermal=...)` needs for the heat balance.

    inlet           oil supply temperature [C] (required)
    oil, vi         an ISO viscosity grade ("VG46", "46" or 46) and its
                    viscosity index (default 100)
    nu40, nu100     or a user oil by its kinematic viscosities [mm2/s]
    density         density at 15 C [kg/m3] (default: the data set's RO)
    expansion       thermal expansion coefficient [1/K] (default 6.5e-4)
    cp              specific heat capacity [J/(kg K)] (default 2000)
    heat_to_oil     fraction of the power loss the oil carries away (0, 1]
    heat_balance    "raimondi-boyd" (default: the inflow less half the side
                    leakage carries the heat) or "outflow" (the oil flow QC)
    carry_over      raimondi-boyd: fraction of the hot oil leaving the wedges
                    that comes round again with the supply oil [0, 1)
    tolerance       of the effective temperature [K]
    max_iterations  most operating-point calculations
    start           temperature of the first calculation [C]
    h_lim, t_max, p_max   limits of the checks: least minimum film [m]
                    (default by film_rule), highest outlet temperature [C]
                    (100), highest mean specific load W/(L D) [Pa] (5e6)
    film_rule       without h_lim: "diameter" (default) or "trumpler"
                    (5 um + 4e-5 D)
    startup_load, p_startup   the start-up check W/(L D) at start-up [N]
                    (default WZ) against [Pa] (default 2.07e6), made when
                    either is given

    Without oil or nu40/nu100 the data set's own viscosity law is used (ILEP;
    with ILEP = 0 the constant ETA)."""

    inlet: float
    oil: object = None
    vi: float = None
    nu40: float = None
    nu100: float = None
    density: float = None
    expansion: float = None
    cp: float = None
    heat_to_oil: float = 1.0
    heat_balance: str = None
    carry_over: float = None
    tolerance: float = 0.1
    max_iterations: int = 30
    start: float = None
    h_lim: float = None
    t_max: float = None
    p_max: float = None
    film_rule: str = None
    startup_load: float = None
    p_startup: float = None

    def to_dict(self):
        return asdict(self)


THERMAL_KEYS = tuple(f.name for f in fields(Thermal))


def thermal_settings(thermal):
    """The settings dict of a Thermal or a dict of its fields (unknown keys
    raise ValueError, a missing inlet TypeError)."""
    if isinstance(thermal, Thermal):
        return thermal.to_dict()
    if isinstance(thermal, dict):
        unknown = sorted(set(thermal) - set(THERMAL_KEYS))
        if unknown:
            raise ValueError(f"unknown thermal setting {unknown[0]!r}; known: {', '.join(THERMAL_KEYS)}")
        return Thermal(**thermal).to_dict()
    raise TypeError("thermal must be a talwen.Thermal or a dict of its fields")
