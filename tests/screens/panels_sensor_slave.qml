// The sensor panel of one kind.
SensorScene { kind: 5; dialog: ""; shotName: "panels_sensor_slave" }
