// The sensor panel of one kind, its modbus dialog open.
SensorScene { kind: 4; dialog: "modbus"; shotName: "panels_sensor_8in1_dialog" }
