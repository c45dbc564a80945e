# A Mosquitto and an InfluxDB 1.x on free loopback ports, in a folder of the caller's, for the
# scripts that check or measure publishing (sourced). Each start sets the server's port and pid,
# and returns once it answers; the caller stops them.

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to 10 s for a command to succeed.
wait_until() {
    for _ in $(seq 200); do eval "$1" && return 0; sleep 0.05; done
    return 1
}

# start_mosquitto FOLDER: sets mosquitto_port and mosquitto_pid.
start_mosquitto() {
    mosquitto_port=$(free_port)
    printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nmax_queued_messages 100000\n' \
        "$mosquitto_port" >"$1/mosquitto.conf"
    [ "$(id -u)" -ne 0 ] || echo 'user root' >>"$1/mosquitto.conf"
    mosquitto -c "$1/mosquitto.conf" >"$1/mosquitto.log" 2>&1 &
    mosquitto_pid=$!
    wait_until "(exec 3<>/dev/tcp/127.0.0.1/$mosquitto_port) 2>/dev/null" ||
        { echo "mosquitto did not start: $(cat "$1/mosquitto.log")" >&2; return 1; }
}

# start_influxd FOLDER: sets influx_port and influx_pid, with a database "lab".
start_influxd() {
    influx_port=$(free_port)
    cat >"$1/influxdb.conf" <<CONF
reporting-disabled = true
bind-address = "127.0.0.1:$(free_port)"
[meta]
  dir = "$1/influx/meta"
[data]
  dir = "$1/influx/data"
  wal-dir = "$1/influx/wal"
  query-log-enabled = false
[http]
  bind-address = "127.0.0.1:$influx_port"
  log-enabled = false
[monitor]
  store-enabled = false
CONF
    influxd run -config "$1/influxdb.conf" >"$1/influxd.log" 2>&1 &
    influx_pid=$!
    wait_until "curl -s -o /dev/null -w '%{http_code}' http://127.0.0.1:$influx_port/ping | grep -q 204" ||
        { echo "influxd did not start: $(cat "$1/influxd.log")" >&2; return 1; }
    curl -s -XPOST "http://127.0.0.1:$influx_port/query" --data-urlencode 'q=CREATE DATABASE lab' \
        >/dev/null
}
