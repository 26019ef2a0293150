// The preview back end: the same operations and events as the program, with
// plausible data invented in memory, so the page can be designed and tried in
// an ordinary browser. Nothing is stored; a reload starts over. No DOM here.
import { MB, GB, dateKey, monthKey } from './format.js';

const DAY_MS = 86400000;
const rand = (lo, hi) => lo + Math.random() * (hi - lo);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const copy = (v) => (v === undefined ? v : JSON.parse(JSON.stringify(v)));
const addDays = (d, n) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
const daysBetween = (a, b) => Math.round((b - a) / DAY_MS);

export const PREVIEW_SETTINGS = {
  monthlyCapGB: 300,
  capWarnPct: 80,
  cycleStartDay: 1,
  alwaysOnTop: false,
  capAlertShownMonth: '',
  capWarnShown: '',
  units: 'bytes',
  interface: '',
  latencyHost: '1.1.1.1:443',
  muteNotifications: false,
  launchAtStartup: false,
  startMinimized: false,
  startupDefaulted: true,
  theme: 'dark',
  accent: 'aurora',
};

/** The invented hour: a daily curve peaking at noon with an evening bump. */
function bucketDown(hour, weekend) {
  let curve = 0.55 + 0.5 * Math.sin(((hour - 6) / 24) * 2 * Math.PI);
  if (hour >= 19 && hour <= 23) curve += 0.8;
  curve = Math.max(0.05, curve);
  return Math.round(curve * (weekend ? 900 : 600) * MB * rand(0.5, 1.5));
}

function inventHistory(now) {
  const history = new Map();
  const hourly = new Map();
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  for (let i = 119; i >= 0; i--) {
    const d = addDays(today, -i);
    const key = dateKey(d);
    const weekend = d.getDay() === 0 || d.getDay() === 6;
    const hours = [];
    for (let h = 0; h < 24; h++) {
      const future = i === 0 && h > now.getHours();
      const down = future ? 0 : bucketDown(h, weekend);
      hours.push({ down, up: Math.round(down * rand(0.08, 0.18)) });
    }
    history.set(key, {
      date: key,
      down: hours.reduce((s, b) => s + b.down, 0),
      up: hours.reduce((s, b) => s + b.up, 0),
    });
    if (i < 62) hourly.set(key, hours);
  }
  return { history, hourly };
}

const ADAPTERS = [
  {
    name: 'Wi-Fi', description: 'Intel(R) Wi-Fi 6E AX211 160MHz', mac: '3C:A9:F4:1B:7E:52', mtu: 1500,
    up: true, loopback: false, virtual: false, counted: false,
    ipv4: ['192.168.1.42/24'], ipv6: ['2001:db8:4e2:1c0::1a7/64'],
  },
  {
    name: 'Ethernet', description: 'Realtek PCIe 2.5GbE Family Controller', mac: '00:E0:4C:68:12:9A', mtu: 1500,
    up: false, loopback: false, virtual: false, counted: false, ipv4: [], ipv6: [],
  },
  {
    name: 'vEthernet (WSL)', description: 'Hyper-V Virtual Ethernet Adapter', mac: '00:15:5D:A1:03:7C', mtu: 1500,
    up: true, loopback: false, virtual: true, counted: false, ipv4: ['172.29.160.1/20'], ipv6: [],
  },
  {
    name: 'Bluetooth Network Connection', description: 'Bluetooth Device (Personal Area Network)',
    mac: 'A4:C3:F0:85:2B:11', mtu: 1500, up: false, loopback: false, virtual: true, counted: false,
    ipv4: [], ipv6: [],
  },
];

const CONN = {
  ip: '203.0.113.47', isp: 'Northwind Fibre', asn: 64512, city: 'Rotterdam',
  region: 'South Holland', country: 'NL', colo: 'AMS · Amsterdam',
};

// Fixed base figures for "today"; other ranges scale them.
const APPS = [
  ['Nimbus Browser', 'C:\\Program Files\\Nimbus\\nimbus.exe', 1480, 96],
  ['Riverline Video', 'C:\\Program Files\\Riverline\\riverline.exe', 1210, 22],
  ['Cascade Drive', 'C:\\Users\\Alex\\AppData\\Local\\Cascade\\cascade.exe', 430, 610],
  ['Quarry Games Launcher', 'D:\\Games\\Quarry\\launcher.exe', 820, 14],
  ['System', '', 260, 48],
  ['Kestrel Chat', 'C:\\Users\\Alex\\AppData\\Local\\Kestrel\\kestrel.exe', 150, 92],
  ['Delivery Optimization', 'C:\\Windows\\System32\\svchost.exe', 210, 6],
  ['Orbit Music', 'C:\\Program Files\\Orbit\\orbit.exe', 128, 3],
  ['Fjord Mail', 'C:\\Program Files\\Fjord\\fjordmail.exe', 64, 19],
  ['Ember Notes', '', 38, 21],
  ['Terminal', 'C:\\Program Files\\Terminal\\terminal.exe', 12, 4],
  ['Parcel Updater', 'C:\\Program Files (x86)\\Parcel\\updater.exe', 9, 1],
];
const RANGE_FACTOR = { '1h': 0.04, today: 1, '7d': 6.5, '30d': 27, cycle: 6 };
const NETWORKS = ['Harbour-5G', 'Ethernet', 'Pixel Hotspot'];
const NETWORK_SHARE = [0.8, 0.15, 0.05];

export function latencyStat(samples, host) {
  let sum = 0;
  let ok = 0;
  let losses = 0;
  let min = Infinity;
  let prev = -1;
  let jitterSum = 0;
  let pairs = 0;
  for (const v of samples) {
    if (v < 0) {
      losses++;
      prev = -1;
      continue;
    }
    sum += v;
    ok++;
    min = Math.min(min, v);
    if (prev >= 0) {
      jitterSum += Math.abs(v - prev);
      pairs++;
    }
    prev = v;
  }
  return {
    last: samples.length ? samples[samples.length - 1] : 0,
    avg: ok ? sum / ok : 0,
    min: ok ? min : 0,
    jitter: pairs ? jitterSum / pairs : 0,
    loss: samples.length ? (losses / samples.length) * 100 : 0,
    samples: samples.slice(),
    host,
  };
}

export function previewBackEnd() {
  const loadedAt = Date.now();
  let settings = { ...PREVIEW_SETTINGS };
  const { history, hourly } = inventHistory(new Date(loadedAt));
  const session = {
    start: loadedAt - (3 * 3600 + 12 * 60 + 34) * 1000,
    down: Math.round(2.4 * GB),
    up: 310 * MB,
    peakDown: 0,
    peakUp: 0,
  };
  const latency = [];
  const counters = {
    'Wi-Fi': { recv: 41.7 * GB, sent: 6.2 * GB },
    'vEthernet (WSL)': { recv: 1.3 * GB, sent: 0.4 * GB },
  };
  const conn = { ...CONN };
  const speedTests = [
    { timestamp: loadedAt - 2 * DAY_MS, pingMs: 14.2, jitterMs: 2.1, downMbps: 94.8, upMbps: 41.6, dataUsed: 180 * MB, conn: { ...conn } },
    { timestamp: loadedAt - 6 * DAY_MS - 3 * 3600000, pingMs: 16.8, jitterMs: 3.4, downMbps: 88.1, upMbps: 39.2, dataUsed: 172 * MB, conn: { ...conn } },
  ];
  let compact = false;
  let cancelled = false;
  let tick = 0;
  let last = null;
  /** @type {Map<string, Set<Function>>} */
  const listeners = new Map();

  function emit(name, payload) {
    for (const fn of [...(listeners.get(name) || [])]) {
      try {
        fn(copy(payload));
      } catch (err) {
        console.error(err);
      }
    }
  }

  const todayStart = () => {
    const n = new Date();
    return new Date(n.getFullYear(), n.getMonth(), n.getDate());
  };
  const day = (key) => history.get(key) || { date: key, down: 0, up: 0 };
  const isCounted = (a) => (settings.interface ? settings.interface === a.name : a.up && !a.virtual);

  function cycle() {
    const today = todayStart();
    const cd = settings.cycleStartDay;
    let start = new Date(today.getFullYear(), today.getMonth(), cd);
    if (today.getDate() < cd) start = new Date(today.getFullYear(), today.getMonth() - 1, cd);
    const next = new Date(start.getFullYear(), start.getMonth() + 1, cd);
    const end = addDays(next, -1);
    let down = 0;
    let up = 0;
    for (let d = start; d <= today; d = addDays(d, 1)) {
      const t = day(dateKey(d));
      down += t.down;
      up += t.up;
    }
    const used = down + up;
    const capBytes = settings.monthlyCapGB > 0 ? settings.monthlyCapGB * GB : 0;
    const daysTotal = daysBetween(start, next);
    const daysElapsed = daysBetween(start, today) + 1;
    const elapsed = Math.max(0.25, (Date.now() - start.getTime()) / DAY_MS);
    const remaining = Math.max(1, daysTotal - daysElapsed + 1);
    return {
      key: dateKey(start), start: dateKey(start), end: dateKey(end), down, up, capBytes,
      pct: capBytes ? (used / capBytes) * 100 : 0,
      daysElapsed, daysTotal,
      projected: (used / elapsed) * daysTotal,
      dailyBudget: capBytes ? Math.max(0, capBytes - used) / remaining : 0,
    };
  }

  function sumDays(fromBack, count) {
    const today = todayStart();
    let down = 0;
    let up = 0;
    for (let i = fromBack; i < fromBack + count; i++) {
      const t = day(dateKey(addDays(today, -i)));
      down += t.down;
      up += t.up;
    }
    return { date: '', down, up };
  }

  function summary() {
    const today = todayStart();
    const now = new Date();
    const yKey = dateKey(addDays(today, -1));
    const yHours = hourly.get(yKey) || [];
    const yestSoFar = { date: '', down: 0, up: 0 };
    yHours.forEach((b, h) => {
      const share = h < now.getHours() ? 1 : h === now.getHours() ? now.getMinutes() / 60 : 0;
      yestSoFar.down += Math.round(b.down * share);
      yestSoFar.up += Math.round(b.up * share);
    });
    const withTraffic = [...history.values()].filter((d) => d.down + d.up > 0).sort((a, b) => (a.date < b.date ? -1 : 1));
    const allTime = withTraffic.reduce((s, d) => ({ date: '', down: s.down + d.down, up: s.up + d.up }), { date: '', down: 0, up: 0 });
    let busiest = { date: '', down: 0, up: 0 };
    for (const d of withTraffic) if (d.down + d.up > busiest.down + busiest.up) busiest = d;
    const last30 = sumDays(0, 30);
    return copy({
      today: day(dateKey(today)),
      yesterday: day(yKey),
      yestSoFar,
      week: sumDays(0, 7),
      prevWeek: sumDays(7, 7),
      allTime,
      firstDate: withTraffic.length ? withTraffic[0].date : '',
      trackedDays: withTraffic.length,
      avg30: (last30.down + last30.up) / 30,
      busiestDay: busiest,
      cycle: cycle(),
    });
  }

  function interfaces() {
    return ADAPTERS.map((a) => ({ ...copy(a), counted: isCounted(a) }));
  }

  function liveTick() {
    tick++;
    const burst = Math.random() < 0.08 ? rand(4, 10) : 1;
    const down = Math.max(0, (Math.sin(tick / 9) * 0.5 + 0.7) * 1.8 * MB * burst * rand(0.6, 1.4));
    const up = down * rand(0.06, 0.18);
    session.down += down;
    session.up += up;
    session.peakDown = Math.max(session.peakDown, down);
    session.peakUp = Math.max(session.peakUp, up);
    const key = dateKey(new Date());
    const t = history.get(key) || { date: key, down: 0, up: 0 };
    t.down += Math.round(down);
    t.up += Math.round(up);
    history.set(key, t);
    const hours = hourly.get(key);
    if (hours) {
      hours[new Date().getHours()].down += Math.round(down);
      hours[new Date().getHours()].up += Math.round(up);
    }
    counters['Wi-Fi'].recv += down;
    counters['Wi-Fi'].sent += up;
    const trickle = Math.random() < 0.3 ? rand(0, 200 * 1024) : 0;
    counters['vEthernet (WSL)'].recv += trickle * 0.7;
    counters['vEthernet (WSL)'].sent += trickle * 0.3;
    if (tick % 3 === 0) {
      latency.push(Math.random() < 0.02 ? -1 : rand(12, 21));
      if (latency.length > 40) latency.shift();
    }
    const byName = Object.fromEntries(ADAPTERS.map((a) => [a.name, a]));
    last = {
      timestamp: Date.now(),
      downloadBps: down,
      uploadBps: up,
      totalDown: t.down,
      totalUp: t.up,
      sessionDown: Math.round(session.down),
      sessionUp: Math.round(session.up),
      sessionStart: session.start,
      peakDown: session.peakDown,
      peakUp: session.peakUp,
      latency: latencyStat(latency, settings.latencyHost),
      interfaces: [
        { name: 'Wi-Fi', downBps: down, upBps: up, totalRecv: Math.round(counters['Wi-Fi'].recv), totalSent: Math.round(counters['Wi-Fi'].sent), counted: isCounted(byName['Wi-Fi']) },
        { name: 'vEthernet (WSL)', downBps: trickle * 0.7, upBps: trickle * 0.3, totalRecv: Math.round(counters['vEthernet (WSL)'].recv), totalSent: Math.round(counters['vEthernet (WSL)'].sent), counted: isCounted(byName['vEthernet (WSL)']) },
      ],
    };
    emit('speed-update', last);
  }

  function appUsage(range, network) {
    const rf = RANGE_FACTOR[range] ?? 1;
    const ni = NETWORKS.indexOf(network);
    const nf = ni === 1 ? 0.15 : ni === 2 ? 0.05 : 1;
    const apps = APPS.map(([name, path, d, u], i) => {
      const packaged = name === 'Ember Notes';
      const id = packaged ? 'EmberLabs.EmberNotes_8wekyb3d8bbwe' : path ? path.replace(/^C:/, '\\Device\\HarddiskVolume3') : 'System';
      return {
        id, name, path, icon: '',
        down: Math.round(d * MB * rf * nf), up: Math.round(u * MB * rf * nf),
        networks: network ? 1 : 1 + (i % 3), isSystem: name === 'System', isPackaged: packaged, description: '',
      };
    }).sort((a, b) => b.down + b.up - (a.down + a.up));
    const all = APPS.reduce((s, [, , d, u]) => ({ d: s.d + d * MB * rf, u: s.u + u * MB * rf }), { d: 0, u: 0 });
    const networks = NETWORKS.map((name, i) => ({
      name, down: Math.round(all.d * NETWORK_SHARE[i]), up: Math.round(all.u * NETWORK_SHARE[i]),
      apps: [12, 9, 4][i], current: i === 0,
    }));
    const now = Date.now();
    return { range, from: now - rf * DAY_MS, to: now, network, apps, networks, current: NETWORKS[0] };
  }

  async function runSpeedTest() {
    cancelled = false;
    const check = () => {
      if (cancelled) throw new Error('cancelled');
    };
    const progress = (p) => emit('speedtest-progress', p);
    progress({ phase: 'meta', progress: 0, mbps: 0, pingMs: 0, jitterMs: 0 });
    await sleep(600);
    check();
    const pings = [];
    const median = () => {
      const s = pings.slice().sort((a, b) => a - b);
      const m = s.length >> 1;
      return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
    };
    for (let i = 1; i <= 11; i++) {
      pings.push(rand(12, 18));
      progress({ phase: 'ping', progress: i / 11, mbps: 0, pingMs: median(), jitterMs: 2.3, samples: pings.slice() });
      await sleep(120);
      check();
    }
    const phase = async (name, lengthMs, lo, hi) => {
      const target = rand(lo, hi);
      const steps = [];
      let smooth = 0;
      for (let t = 250; t <= lengthMs; t += 250) {
        const v = target * (Math.min(1, t / 1500) * 0.9 + rand(0, 0.2));
        smooth = steps.length ? smooth * 0.8 + v * 0.2 : v;
        steps.push(v);
        progress({ phase: name, progress: t / lengthMs, mbps: smooth, pingMs: median(), jitterMs: 2.3, samples: steps.slice() });
        await sleep(250);
        check();
      }
      return smooth;
    };
    const downMbps = await phase('download', 6000, 92, 100);
    const upMbps = await phase('upload', 4500, 40, 44);
    progress({ phase: 'done', progress: 1, mbps: 0, pingMs: 0, jitterMs: 0 });
    const result = {
      timestamp: Date.now(), pingMs: median(), jitterMs: 2.3, downMbps, upMbps, dataUsed: 180 * MB,
      conn: copy(speedTests[0] ? speedTests[0].conn : conn),
    };
    speedTests.unshift(result);
    return copy(result);
  }

  const handlers = {
    GetSettings: () => copy(settings),
    SaveSettings: (s) => {
      settings = { ...copy(s) };
    },
    GetHistory: (n) => {
      const today = todayStart();
      const out = [];
      for (let i = n - 1; i >= 0; i--) out.push(copy(day(dateKey(addDays(today, -i)))));
      return out;
    },
    GetHourlyRange: (n) => {
      const today = todayStart();
      const out = [];
      for (let i = n - 1; i >= 0; i--) {
        const key = dateKey(addDays(today, -i));
        out.push({ date: key, hours: copy(hourly.get(key)) || Array.from({ length: 24 }, () => ({ down: 0, up: 0 })) });
      }
      return out;
    },
    GetHourlyDay: (key) => (hourly.has(key) ? { date: key, hours: copy(hourly.get(key)) } : { date: key }),
    GetMonthly: (n) => {
      const now = new Date();
      const out = [];
      for (let i = n - 1; i >= 0; i--) {
        const mk = monthKey(new Date(now.getFullYear(), now.getMonth() - i, 1));
        const rec = { month: mk, down: 0, up: 0, days: 0 };
        for (const d of history.values()) {
          if (!d.date.startsWith(`${mk}-`)) continue;
          rec.down += d.down;
          rec.up += d.up;
          if (d.down + d.up > 0) rec.days++;
        }
        out.push(rec);
      }
      return out;
    },
    GetSummary: summary,
    GetMonthlyTotalGB: () => {
      const c = cycle();
      return (c.down + c.up) / GB;
    },
    GetInterfaces: interfaces,
    GetLastSample: () => copy(last) || {
      timestamp: 0, downloadBps: 0, uploadBps: 0, totalDown: 0, totalUp: 0, sessionDown: 0, sessionUp: 0,
      sessionStart: 0, peakDown: 0, peakUp: 0, latency: latencyStat([], settings.latencyHost), interfaces: [],
    },
    ResetSession: () => {
      Object.assign(session, { start: Date.now(), down: 0, up: 0, peakDown: 0, peakUp: 0 });
    },
    ResetHistory: () => {
      for (const d of history.values()) {
        d.down = 0;
        d.up = 0;
      }
    },
    ExportCSV: () => `C:\\Users\\Alex\\Documents\\bandwidth-history-${dateKey(new Date())}.csv`,
    GetDataPath: () => 'C:\\Users\\Alex\\AppData\\Roaming\\BandwidthMeter\\data.json',
    OpenDataFolder: () => undefined,
    OpenFileLocation: () => undefined,
    ShowWindow: () => undefined,
    Quit: () => undefined,
    GetConnectionInfo: () => copy(conn),
    GetSpeedTests: () => copy(speedTests),
    ClearSpeedTests: () => {
      speedTests.length = 0;
    },
    RunSpeedTest: runSpeedTest,
    CancelSpeedTest: () => {
      cancelled = true;
    },
    GetAppUsage: appUsage,
    SetCompact: (on) => {
      compact = Boolean(on);
      setTimeout(() => emit('compact-changed', compact), 0);
    },
    IsCompact: () => compact,
  };
  const DELAY = { ExportCSV: 300, GetConnectionInfo: 500, GetAppUsage: 700 };

  const app = {};
  for (const [name, fn] of Object.entries(handlers)) {
    app[name] = async (...args) => {
      if (name !== 'RunSpeedTest') await sleep(DELAY[name] ?? 60);
      return fn(...args);
    };
  }

  const rt = {
    on(name, fn) {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(fn);
      return () => listeners.get(name).delete(fn);
    },
    minimise() {},
    toggleMaximise() {},
    hide() {},
    startDrag() {},
    startResize() {},
  };

  const timer = setInterval(liveTick, 1000);
  return {
    app,
    rt,
    /** Lets a developer (or a test) play the back end's part in an event. */
    emit,
    stop: () => clearInterval(timer),
  };
}

