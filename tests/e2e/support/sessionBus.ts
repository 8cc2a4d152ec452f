// A private D-Bus session bus, for the runs that must find each other on one.
import { spawn, type ChildProcess } from "node:child_process";

export interface SessionBus {
  address: string;
  stop: () => Promise<void>;
}

export function startSessionBus(): Promise<SessionBus> {
  return new Promise((resolve, reject) => {
    const daemon: ChildProcess = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    let out = "";
    daemon.stdout?.on("data", (chunk) => {
      out += chunk.toString();
      if (!out.includes("\n")) return;
      resolve({
        address: out.trim(),
        stop: () =>
          new Promise((done) => {
            if (daemon.exitCode !== null) return done();
            daemon.once("exit", () => done());
            daemon.kill();
          }),
      });
    });
    daemon.on("error", (error) => reject(new Error(`cannot start dbus-daemon: ${error.message}`)));
    daemon.on("exit", (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
  });
}
